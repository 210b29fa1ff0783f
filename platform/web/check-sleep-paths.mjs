// Checks the web build's list of the functions that can sleep (sleep-paths.txt) against the
// program just linked, so that the list keeps up with the code. Run by the build after each link:
//
//   node check-sleep-paths.mjs LIST WASM SYMBOLS WASM_DIS
//
// LIST is sleep-paths.txt, WASM the linked program, SYMBOLS the function names emcc's
// --emit-symbol-map wrote beside it, WASM_DIS binaryen's disassembler. It fails, naming the
// functions, when
// - a line of the list matches no function of the program (renamed, inlined, gone), or
// - a function that calls a sleep or a listed function was left as it is: directly or through a
//   call in a try block, which becomes an `invoke_*` of a known function. Calls through a
//   function pointer or a virtual function are beyond it: the list names the functions entered
//   that way, and the check then holds their callers to it.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';

const [listFile, wasmFile, symbolsFile, wasmDis] = process.argv.slice(2);

// The browser's ways to sleep: the imports that Asyncify lets the program unwind in, the page's
// own (EM_ASYNC_JS, which the program's script defines as __asyncjs__NAME) among them.
const script = fs.readFileSync(wasmFile.replace(/\.wasm$/, '.js'), 'utf8');
const sleeps = new Set(['emscripten_sleep', '__wasi_fd_sync',
                        ...[...script.matchAll(/function __asyncjs__(\w+)/g)].map(m => m[1])]);

const unescape = name =>
  name.replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
const literal = part => part.replace(/[.+?^${}()|[\]\\]/g, '\\$&');
const toPattern = text => new RegExp('^' + text.split('*').map(literal).join('.*') + '$');

const listed = [], passed = [];
for (const raw of fs.readFileSync(listFile, 'utf8').split('\n')) {
  const line = raw.trim();
  if (line === '' || line.startsWith('#')) continue;
  if (line.startsWith('!')) passed.push({text: line.slice(1).trim()});
  else listed.push({text: line});
}
for (const entry of [...listed, ...passed]) entry.pattern = toPattern(entry.text);

// Function index to name: imports first, then the program's own functions, as the disassembler
// numbers them ($fimport$N for imports, $N for the rest).
const names = [];
for (const line of fs.readFileSync(symbolsFile, 'utf8').split('\n')) {
  const colon = line.indexOf(':');
  if (colon > 0) names[Number(line.slice(0, colon))] = unescape(line.slice(colon + 1));
}

const text = execFileSync(wasmDis, [wasmFile], {maxBuffer: 1 << 30, encoding: 'latin1'});
const importCount = (text.match(/^ \(import "[^"]*" "[^"]*" \(func /gm) || []).length;
const nameOf = ref => ref.startsWith('$fimport$') ? names[Number(ref.slice(9))]
                                                   : names[importCount + Number(ref.slice(1))];

// The table: an invoke names its function by its place there.
const table = [];
for (const m of text.matchAll(/^ \(elem \(i32\.const (\d+)\) ([^\n]*)\)$/gm)) {
  m[2].split(' ').forEach((ref, i) => { table[Number(m[1]) + i] = ref; });
}

// Asyncify's state, the global its start of an unwind sets.
const startUnwind = names.indexOf('asyncify_start_unwind') - importCount;
const startBody =
  new RegExp(`^ \\(func \\$${startUnwind}[ \\n][^]*?global\\.set (\\$global\\$\\d+)`, 'm');
const state = (text.match(startBody) || [])[1];
if (startUnwind < 0 || !state) {
  console.error(`${wasmFile}: no Asyncify state found in its disassembly (${wasmDis})`);
  process.exit(1);
}

// Each function's callees and whether Asyncify instrumented it (it reads the state). An invoke's
// function is its first operand: a constant, or a block that ends in one.
const callees = new Map(), instrumented = new Set();
const atom = /[^\s()]+/y;
for (const m of text.matchAll(/^ \(func (\$\d+)/gm)) {
  const own = new Set();
  callees.set(m[1], own);
  // The open expressions: their head, their words, the constant each child ends in.
  const stack = [];
  let i = m.index + 1, done = false;
  while (!done) {
    const c = text[i];
    if (c === '(') {
      stack.push({words: [], first: undefined, last: undefined, children: 0});
      ++i;
    } else if (c === ')') {
      const node = stack.pop();
      ++i;
      const [head, arg] = node.words;
      const value = head === 'i32.const' ? Number(arg) : head === 'block' ? node.last : undefined;
      if (head === 'call') {
        const name = nameOf(arg) || '';
        if (!/^(legalimport\$)?invoke_/.test(name)) own.add(arg);
        else if (node.first !== undefined && table[node.first]) own.add(table[node.first]);
      }
      if (stack.length === 0) {
        done = true;
      } else {
        const parent = stack[stack.length - 1];
        if (parent.children++ === 0) parent.first = value;
        parent.last = value;
      }
    } else if (c === ' ' || c === '\n') {
      ++i;
    } else {
      atom.lastIndex = i;
      const word = atom.exec(text)[0];
      i += word.length;
      if (stack[stack.length - 1].children === 0) stack[stack.length - 1].words.push(word);
      if (word === state) instrumented.add(m[1]);
    }
  }
}

// Every function that reaches a sleep or a listed function by those calls (the list names the
// functions entered through pointers), but not through one marked as never sleeping here.
const callers = new Map();
for (const [caller, targets] of callees)
  for (const target of targets) {
    if (!callers.has(target)) callers.set(target, new Set());
    callers.get(target).add(caller);
  }
const matches = (entries, name) => entries.some(entry => entry.pattern.test(name));
const reaching = new Set();
const queue = [...callers.keys()].filter(ref => sleeps.has(nameOf(ref)) || instrumented.has(ref));
while (queue.length > 0) {
  for (const caller of callers.get(queue.pop()) || []) {
    if (reaching.has(caller) || matches(passed, nameOf(caller) || '')) continue;
    reaching.add(caller);
    queue.push(caller);
  }
}

const problems = [];
const ownNames = [...callees.keys()].map(nameOf).filter(Boolean);
for (const entry of [...listed, ...passed])
  if (!ownNames.some(name => entry.pattern.test(name)))
    problems.push(`"${entry.text}" names no function of the program: mend or drop the line`);
for (const ref of reaching)
  if (!instrumented.has(ref) && !sleeps.has(nameOf(ref)))
    problems.push(`${nameOf(ref)} can sleep, and is not listed`);
if (problems.length > 0) {
  console.error(`${listFile} is behind the code:\n  ` + problems.join('\n  '));
  process.exit(1);
}
console.log(`sleep paths: ${instrumented.size} functions can sleep, as listed`);
