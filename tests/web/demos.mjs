// Key scripts for games that cross between the builds: each plays one game type to its end and
// enters the table, so that it leaves a demo in replays/. Between them they cover the four game
// types, garbage rows (an "Advanced" and a "Crazy" game last past 45 seconds of game time), a
// pause, the abort question answered No, a level of 5 or more (full rows put in by fixtures, four
// cleared at a time) and keys of the player's own ([Keys] in config.ini). None lasts two minutes of
// game time.

// The table's demo file a game of each type leaves.
export const demoFiles = {1: 'classic-01.vzdemo', 2: 'advanced-01.vzdemo', 3: 'special-01.vzdemo',
                          4: 'crazy-01.vzdemo'};

function lines(list) { return list.join('\n') + '\n'; }

// Drops from `from` every `every` frames until `to`: the glass fills and the game ends.
function dropsUntil(from, to, every, key = 'Space') {
  const out = [];
  for (let f = from; f < to; f += every) out.push(`at ${f} tap ${key}`);
  return out;
}

// The name typed on the game-over screen, confirmed, then the run ends.
function enterName(at, name) {
  return [`at ${at} type ${name}`, `at ${at + 10} tap Enter`, `at ${at + 200} quit`];
}

export function crossingDemos() {
  const classic = ['seed 11'];
  // Four full rows put in, then a drop onto them: 500 points each, level 6 by the tenth.
  for (let k = 0; k < 10; ++k) {
    const f = 100 + 80 * k;
    for (let r = 1; r <= 4; ++r) classic.push(`at ${f} glass ${r} 1234567123`);
    classic.push(`at ${f + 5} tap Space`);
  }
  classic.push('at 420 tap P', 'at 470 tap P', 'at 600 tap Esc', 'at 650 tap N');
  classic.push(...dropsUntil(1000, 1900, 15), ...enterName(2000, 'Crossing'));

  // Gravity alone, the glass emptied by fixtures halfway, for more than 45 s of game time (a
  // garbage row comes up), then drops.
  const emptied = [];
  for (let r = 1; r <= 20; ++r) emptied.push(`at 700 glass ${r} ..........`);
  const slow = (seed, key) => lines([`seed ${seed}`, ...dropsUntil(60, 1500, 90, 'Left'),
                                     ...emptied, ...dropsUntil(1500, 2300, 12, key),
                                     ...enterName(2400, 'Garbage')]);
  return [
    {name: 'classic', game: 1, fixedStep: 16, script: lines(classic)},
    {name: 'advanced', game: 2, fixedStep: 40, script: slow(12, 'Space')},
    {name: 'crazy', game: 4, fixedStep: 40, script: slow(13, 'X'),
     config: '[Keys]\nDrop=X\nLeft=A, Left\n'},
    {name: 'special', game: 3, fixedStep: 16,
     script: lines(['seed 14', ...dropsUntil(60, 900, 12), ...enterName(1000, 'Special')])},
  ];
}
