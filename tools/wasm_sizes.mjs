#!/usr/bin/env node
// What the wasm is made of: the code's function bodies summed by where they
// come from, read from a build that keeps function names (`make wasm-sizes`
// links one into build/web-names), plus the data section and its longest
// strings. With --dist, the shipped wasm's raw, gzip and brotli sizes too.
//
//   node tools/wasm_sizes.mjs [build/web-names/module/clinko.wasm] [--dist build/web/dist] [--top N]
//                             [--functions N]   (the N biggest functions, whatever their source)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {execFileSync} from 'node:child_process';

let file = 'build/web-names/module/clinko.wasm';
let dist = null;
let top = 12;
let functions = 0;
const args = process.argv.slice(2);
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--dist' && i + 1 < args.length) dist = args[++i];
  else if (args[i] === '--top' && i + 1 < args.length) top = Number(args[++i]);
  else if (args[i] === '--functions' && i + 1 < args.length) functions = Number(args[++i]);
  else if (!args[i].startsWith('--')) file = args[i];
  else {
    console.error('usage: node tools/wasm_sizes.mjs [WASM] [--dist DIR] [--top N] [--functions N]');
    process.exit(2);
  }
}

const bytes = fs.readFileSync(file);
let pos = 8;  // magic and version
const u32 = () => {
  let v = 0, shift = 0, b;
  do {
    b = bytes[pos++];
    v += (b & 0x7f) * 2 ** shift;
    shift += 7;
  } while (b & 0x80);
  return v;
};
const str = () => {
  const n = u32();
  const s = bytes.toString('utf8', pos, pos + n);
  pos += n;
  return s;
};

// Sections: imported functions (they come first in the index space), the
// bodies, the data and the names.
let imported = 0;
const bodies = [];  // size of each defined function's body
const segments = [];  // data segments' bytes
const names = new Map();  // function index -> name
const sections = {};
while (pos < bytes.length) {
  const id = bytes[pos++];
  const size = u32();
  const end = pos + size;
  sections[id] = (sections[id] || 0) + size;
  if (id === 2) {
    for (let n = u32(); n > 0; n--) {
      str();
      str();
      const kind = bytes[pos++];
      if (kind === 0) {
        u32();
        imported++;
      } else if (kind === 1) {
        pos++;
        if (bytes[pos++] & 1) u32(), u32();
        else u32();
      } else if (kind === 2) {
        if (bytes[pos++] & 1) u32(), u32();
        else u32();
      } else {
        pos += 2;
      }
    }
  } else if (id === 10) {
    for (let n = u32(); n > 0; n--) {
      const len = u32();
      bodies.push(len);
      pos += len;
    }
  } else if (id === 11) {
    for (let n = u32(); n > 0; n--) {
      const flags = u32();
      if (flags === 2) u32();
      if (flags !== 1) while (bytes[pos++] !== 0x0b);  // the offset expression
      const len = u32();
      segments.push(bytes.subarray(pos, pos + len));
      pos += len;
    }
  } else if (id === 0 && str() === 'name') {
    while (pos < end) {
      const sub = bytes[pos++];
      const len = u32();
      const subEnd = pos + len;
      if (sub === 1) {
        for (let n = u32(); n > 0; n--) {
          const index = u32();
          names.set(index, str());
        }
      }
      pos = subEnd;
    }
  }
  pos = end;
}
if (!bodies.length) {
  console.error(`wasm_sizes: ${file} has no code`);
  process.exit(1);
}
if (!names.size) console.error(`wasm_sizes: ${file} keeps no function names: build it with --profiling-funcs`);

// Names are mangled; c++filt makes them readable when it is there.
const raw = bodies.map((_, i) => names.get(imported + i) || `(function ${imported + i})`);
let readable = raw;
try {
  const out = execFileSync('c++filt', {input: raw.join('\n'), maxBuffer: 64 << 20}).toString().split('\n');
  if (out.length >= raw.length) readable = out.slice(0, raw.length);
} catch {
  // keep the mangled names
}

// Where a function comes from, by the namespace or class its qualified name
// starts with (an instantiation of std:: for an engine type is libc++'s);
// free functions by the folder that defines them.
const definedIn = (dirs) => {
  const out = new Set();
  for (const d of dirs) {
    for (const f of fs.readdirSync(d).filter((n) => /\.(cpp|h)$/.test(n))) {
      const text = fs.readFileSync(path.join(d, f), 'utf8');
      for (const m of text.matchAll(/\b(?:class|struct|namespace)\s+(\w+)/g)) out.add(m[1]);
      for (const m of text.matchAll(/^[\w:<>*&, ]+?\b(\w+)\([^;{]*\)\s*(?:const\s*)?\{/gm)) out.add(m[1]);
    }
  }
  return out;
};
const gameNames = definedIn(['Scripts', '_privacyPolicy/Scripts', '_ads']);
const engineNames = definedIn(['platform/engine', 'platform/web', 'web']);
const head = (n) => n.replace(/^(?:(?:const |unsigned |signed )?[\w:]+(?:<.*?>)?[*&]* )(?=[\w:(]+\()/, '')
  .replace(/\(anonymous namespace\)::/g, '');
const first = (n) => (/^([A-Za-z_]\w*)/.exec(head(n)) || [])[1] || '';
const SOURCES = [
  ['nlohmann', (n) => first(n) === 'nlohmann'],
  ['RapidJSON', (n) => first(n) === 'rapidjson' || /^(?:void |bool )?rapidjson::/.test(n)],
  ['compiler-rt (long double, 128-bit)', (n) => /^__(add|sub|mul|div|extend|trunc|fix|float|un|eq|ne|lt|le|gt|ge|cmp|lshr|ashl|ashr|mulo)[a-z]*[tf]f?[23]$|tf[23]$|ti3$/.test(n)],
  ['libc (printf)', (n) => /^(v?s?n?printf|v?fprintf|fmt_fp|printf_core|pop_arg|fmt_[a-z]|out|pad|getint|__towrite|__fwritex|__overflow|sn_write|__stdio|fputs|frexpl?|__signbitl|__fpclassifyl)\b/.test(n)],
  ['libc (strtod, number scanning)', (n) => /^(strto|__floatscan|decfloat|hexfloat|scanexp|__shgetc|__shlim|__intscan|copysignl|scalbnl?|fmodl|__strto)/.test(n)],
  ['libc++ (std::) and the C++ runtime', (n) => first(n) === 'std' || /^(operator new|operator delete|__cxa|__cxxabiv1|__dynamic_cast|abort_message|__gxx|__clang_call_terminate|is_equal|typeinfo)/.test(head(n))],
  ['the engine (eng::, platform/, web/)', (n) => first(n) === 'eng' || engineNames.has(first(n)) && !gameNames.has(first(n))],
  ['the game (Scripts, _privacyPolicy, _ads)', (n) => gameNames.has(first(n)) || /^clk_/.test(n)],
  ['libc (other)', (n) => /^[a-z_][a-z0-9_.]*$/.test(n)],
  ['other', () => true],
];
const bySource = new Map(SOURCES.map(([k]) => [k, {bytes: 0, count: 0, biggest: []}]));
const all = [];
readable.forEach((n, i) => {
  const [k] = SOURCES.find(([, test]) => test(n));
  all.push([bodies[i], n, k]);
  const s = bySource.get(k);
  s.bytes += bodies[i];
  s.count++;
  s.biggest.push([bodies[i], n]);
});
const code = bodies.reduce((a, b) => a + b, 0);
const dataBytes = segments.reduce((a, s) => a + s.length, 0);
const fmt = (n) => n.toLocaleString('en-US');

console.log(`${file}: ${fmt(bytes.length)} B (names included), ${bodies.length} functions`);
console.log('');
console.log('| Source | functions | code bytes | share of code |');
console.log('|---|---:|---:|---:|');
for (const [k, s] of bySource) {
  if (s.count) console.log(`| ${k} | ${s.count} | ${fmt(s.bytes)} | ${(100 * s.bytes / code).toFixed(1)}% |`);
}
console.log(`| **code in all** | ${bodies.length} | **${fmt(code)}** | |`);
console.log(`| data section | ${segments.length} segments | ${fmt(dataBytes)} | |`);
console.log('');
for (const [k, s] of bySource) {
  if (!s.count) continue;
  s.biggest.sort((a, b) => b[0] - a[0]);
  console.log(`${k}, biggest: ` + s.biggest.slice(0, top).map(([b, n]) => `${n.slice(0, 70)} ${b}`).join('; '));
}

if (functions) {
  all.sort((a, b) => b[0] - a[0]);
  console.log('');
  console.log(`The ${functions} biggest functions:`);
  for (const [b, n, k] of all.slice(0, functions)) console.log(`${String(b).padStart(7)}  ${k.replace(/ .*/, '')}  ${n.slice(0, 150)}`);
}

// The data's longest printable runs: type names, messages, tables.
const runs = [];
for (const seg of segments) {
  let start = -1;
  for (let i = 0; i <= seg.length; i++) {
    const printable = i < seg.length && seg[i] >= 0x20 && seg[i] < 0x7f;
    if (printable && start < 0) start = i;
    if (!printable && start >= 0) {
      if (i - start >= 16) runs.push(seg.toString('latin1', start, i));
      start = -1;
    }
  }
}
const strings = runs.reduce((a, s) => a + s.length + 1, 0);
runs.sort((a, b) => b.length - a.length);
console.log('');
console.log(`data: ${fmt(dataBytes)} B, of it ${fmt(strings)} B in ${runs.length} strings of 16+ characters; longest:`);
for (const s of runs.slice(0, top)) console.log(`  ${s.length}: ${s.slice(0, 100)}`);
const typeNames = runs.filter((s) => /^N?St3__2|^Z|^N\d|^\d+[A-Za-z]/.test(s));
if (typeNames.length) console.log(`mangled type names in data: ${typeNames.length}, ${fmt(typeNames.reduce((a, s) => a + s.length + 1, 0))} B`);

if (dist) {
  const shipped = fs.readdirSync(dist).find((f) => /^clinko\.[0-9a-f]+\.wasm$/.test(f));
  if (!shipped) {
    console.error(`wasm_sizes: no clinko.*.wasm in ${dist}`);
    process.exit(1);
  }
  const w = fs.readFileSync(path.join(dist, shipped));
  const gz = zlib.gzipSync(w, {level: 9}).length;
  const br = zlib.brotliCompressSync(w, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11}}).length;
  console.log('');
  console.log(`${shipped} as shipped: raw ${fmt(w.length)} B, gzip ${fmt(gz)} B, brotli ${fmt(br)} B (${(br / 1024).toFixed(1)} KiB)`);
}
