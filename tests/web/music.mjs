// The music in the browser: the themes' recordings sound through SDL's audio once a key has been
// pressed, at the desktop's level, and the options page's Music volume reaches them. The page's
// audio is measured where SDL hands it to the browser, its ScriptProcessor node, in a fresh
// profile (the default settings: Music volume 5).
import assert from 'node:assert/strict';
import {launch, open} from './browser.mjs';

const wait = ms => new Promise(resolve => setTimeout(resolve, ms));

// Wraps SDL's audio node so that every block it hands to the browser is added to the page's
// vzAudio: sums of squares and the loudest sample.
export async function tapAudio(page) {
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.SDL2 &&
                                   Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode,
                             {timeout: 60000});
  await page.evaluate(() => {
    const node = Module.SDL2.audio.scriptProcessorNode;
    const play = node.onaudioprocess;
    window.vzAudio = {squares: 0, samples: 0, peak: 0};
    node.onaudioprocess = event => {
      play(event);
      const a = window.vzAudio;
      for (let c = 0; c < event.outputBuffer.numberOfChannels; ++c) {
        for (const v of event.outputBuffer.getChannelData(c)) {
          a.squares += v * v;
          a.peak = Math.max(a.peak, Math.abs(v));
        }
        a.samples += event.outputBuffer.length;
      }
    };
  });
}

// The RMS level (dB below full scale) and the loudest sample of what the page plays in the next
// `ms` milliseconds; the level of digital silence is -Infinity.
export async function level(page, ms) {
  await page.evaluate(() => Object.assign(window.vzAudio, {squares: 0, samples: 0, peak: 0}));
  await wait(ms);
  const a = await page.evaluate(() => window.vzAudio);
  assert.ok(a.samples > 0, 'the page played no audio');
  return {db: 10 * Math.log10(a.squares / a.samples), peak: a.peak};
}

// Adds the music's checks, in a browser of their own with a fresh profile, through `check`
// (run.mjs's: it names each check and counts the failures).
export async function musicChecks(url, check) {
  const browser = await launch();
  try {
    const page = await open(browser, url + 'index.html', []);
    let first;
    await check('the music sounds in the browser at the desktop\'s level', async () => {
      await tapAudio(page);
      // The first theme's recording comes after the menu's first frame; the theme waits for it.
      await page.waitForFunction(() => FS.analyzePath('/game/music/theme1.ogg').exists,
                                 {timeout: 30000});
      // The first key (the browsers let sound start with it) moves the menu to Options; its click
      // has died away before the music is measured.
      await page.keyboard.press('ArrowDown');
      await wait(1500);
      // The first theme at the default Music volume (5) plays at -36 to -32 dB in any two seconds
      // of its first 40 in the desktop build (-46 dB in its first two).
      first = await level(page, 2000);
      assert.ok(first.db > -42 && first.db < -28, `the music at ${first.db.toFixed(1)} dB`);
    });
    await check('the Music volume reaches the music', async () => {
      // Options, then its second line, Music volume, which Left and Right step without a sound of
      // their own: down to 0 (silent), then up to 9 (12 dB above 5).
      for (const key of ['Enter', 'ArrowDown']) {
        await page.keyboard.press(key);
        await wait(300);
      }
      const stepAll = async key => {
        for (let i = 0; i < 9; ++i) {
          await page.keyboard.press(key);
          await wait(100);
        }
        await wait(1500);
      };
      await stepAll('ArrowLeft');
      const silent = await level(page, 1500);
      assert.equal(silent.peak, 0, `Music volume 0 still plays up to ${silent.peak}`);
      await stepAll('ArrowRight');
      const loud = await level(page, 2000);
      assert.ok(first && loud.db > first.db + 6 && loud.peak < 1,
                `Music volume 9 at ${loud.db.toFixed(1)} dB, peak ${loud.peak}`);
    });
  } finally {
    await browser.close();
  }
}
