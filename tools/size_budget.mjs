#!/usr/bin/env node
// What a phone downloads before the first card shows, in one language, as
// `clinko serve` sends it from the built site: each file's raw size, and the
// size of its .gz and .br twins (a file without a twin goes as it is); then
// what the service worker's install adds to the first visit (sw.js and what
// it keeps that the first card did not need: the manifest, and anything
// else of its list the page did not fetch).
// Fails when a brotli total, or the wasm, is over its budget.
//
//   node tools/size_budget.mjs [--lang en|fr] [--dir build/web/dist]
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

// The budgets are in brotli bytes, as every browser in use asks for it (the
// gzip figures are printed beside them). Their history, in gzip: the second
// edition of the cards doubled the content file; the wasm then came down
// by 20 KB (no RTTI, no printf floats, RapidJSON); the first screen painted
// from index.html put back 6 KB; one deck in place of the whole content file
// before the first card took 37 KB off, the wasm's build flags another 16;
// zopfli's twins, one language's texts, minified scripts and the pictures in
// the page's style took it from 113 to 96 KB in French.
//
// Bytes to the first card, in each language (French, the larger, sets it):
// 105 KB, up from 100, for the features of the round of 2027-01-05 below
// (French was at 98.8 KB before them): the wasm's growth below, and the
// scene, texts, style and pictures of the roster's switches, undo, read
// aloud, table mode, timed cards and the end's recap (some 1.5 KB): 104.0 KB
// in French with all of them. The first card in one
// response is the way back under 100 KB.
const BUDGET = 105 * 1024;
// The whole first visit: what the first card needs, the service worker and
// its install, and every deck of the player's language, which the worker
// keeps once the first card has shown so that every deck plays offline
// after one visit (some 35 KB brotli more than the deck played alone).
const VISIT_BUDGET = 150 * 1024;
// The wasm alone: 63 KB, up from 53, for the features of the round of
// 2027-01-05 (they took it from 50.0 to 59.4 KB brotli; two cuts after them
// brought it to 58.6 KB; the evening's memory of the draw then added 0.8 KB,
// and read aloud, the screen reader's announcements, table mode and timed
// cards 1.9 KB, to 61.4 KB; the end menu's recap of the game 0.8 KB, to
// 62.2 KB). Their code, in bytes before compression (names-kept
// build, the brotli wasm grows by some 0.4 of that): the per-player
// switches, their sheet, the card's note and the sip check 4.8 KB; taking
// back a card and a removed player 3.7 KB; the draw as a model of its own
// (its copies and moves) 3.5 KB; card tags and the loader's checks of a
// deck's lists 3.3 KB; one owner of the screens 1.6 KB; the session record
// from one table 1.4 KB; the roster's rows (tap, Enter and Tab, the
// fewer-than-two-names line) 2.1 KB; the
// category pages 0.6 KB; their texts in the data 1.5 KB.
const WASM_BUDGET = 63 * 1024;

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
let dir = path.join(root, 'build/web/dist');
let lang = 'en';
const args = process.argv.slice(2);
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--lang' && i + 1 < args.length) lang = args[++i];
  else if (args[i] === '--dir' && i + 1 < args.length) dir = path.resolve(args[++i]);
  else {
    console.error('usage: node tools/size_budget.mjs [--lang en|fr] [--dir DIR]');
    process.exit(2);
  }
}
// The deck the page loads before the first card in each language (the first,
// which index.html asks for; web/js/data.js); the rest of the data comes in
// the start files that index.html preloads.
const LANGUAGE_FILES = {
  en: ['Json_ENG_1.json'],
  fr: ['Json_FR_1.json'],
};
if (!LANGUAGE_FILES[lang]) {
  console.error(`size_budget: no language '${lang}' (en or fr)`);
  process.exit(2);
}

const indexFile = path.join(dir, 'index.html');
if (!fs.existsSync(indexFile)) {
  console.error(`size_budget: no web build in ${dir}: run make web`);
  process.exit(1);
}

// What index.html loads itself: its scripts, its style sheet, the
// preloaded wasm and the tab's icon, which the browser asks for as the page
// loads (the manifest and the app's icons are not on the way to the first
// card). The pictures are in the page's style.
const page = fs.readFileSync(indexFile, 'utf8');
const loaded = [];
for (const m of page.matchAll(/<(script|link)\b([^>]*)>/g)) {
  const attr = (name) => (new RegExp(`\\b${name}="([^"]*)"`).exec(m[2]) || [])[1];
  if (m[1] === 'script' && attr('src')) loaded.push(attr('src'));
  if (m[1] === 'link' && /^(stylesheet|preload|icon)$/.test(attr('rel') || '') && attr('href')) loaded.push(attr('href'));
}
// The texts of the player's language, which index.html's first script
// preloads.
const texts = (new RegExp(`<meta name="clinko-texts"[^>]* data-${lang}="([^"]+)"`).exec(page) || [])[1];
if (texts) loaded.push(texts);
const files = ['index.html', ...loaded, ...LANGUAGE_FILES[lang].map((f) => 'data/' + f)];

const size = (f) => (fs.existsSync(f) ? fs.statSync(f).size : null);
const rows = [];
const missing = [];
for (const f of files) {
  const raw = size(path.join(dir, f));
  if (raw === null) {
    missing.push(f);
    continue;
  }
  const gz = size(path.join(dir, f + '.gz'));
  const br = size(path.join(dir, f + '.br'));
  rows.push({f, raw, gz: gz ?? raw, br: br ?? gz ?? raw});
}
if (missing.length) {
  console.error(`size_budget: missing from the build: ${missing.join(', ')}`);
  process.exit(1);
}

const sum = (list, k) => list.reduce((a, r) => a + r[k], 0);
const total = {f: 'total', raw: sum(rows, 'raw'), gz: sum(rows, 'gz'), br: sum(rows, 'br')};

const width = Math.max(...rows.map((r) => r.f.length), 5);
const line = (f, a, b, c) => `${f.padEnd(width)}  ${String(a).padStart(9)}  ${String(b).padStart(9)}  ${String(c).padStart(9)}`;
console.log(`Up to the first card (${lang}), in bytes:`);
console.log(line('file', 'raw', 'gzip', 'brotli'));
for (const r of rows) console.log(line(r.f, r.raw, r.gz, r.br));
console.log(line(total.f, total.raw, total.gz, total.br));
const kb = (n) => (n / 1024).toFixed(1) + ' KB';
// What the worker asks for beyond that (sw.js?lang=, PRECACHE and the
// language's texts as sw.js lists them, then every deck of the language;
// what the first card had comes from the browser's cache).
const sw = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
const precache = (/const PRECACHE = '([^']*)'/.exec(sw) || [])[1];
// (No texts when the page carries them.)
const own = (new RegExp(`const TEXTS = \\{[^}]*\\b${lang}: '([^']*)'`).exec(sw) || [])[1];
const decks = (new RegExp(`const CONTENT = \\{[^}]*\\b${lang}: '([^']+)'`).exec(sw) || [])[1];
if (precache === undefined || own === undefined || !decks) {
  console.error('size_budget: sw.js names no PRECACHE, texts or decks');
  process.exit(1);
}
const counted = new Set(files);
const extra = [...new Set(['sw.js', ...precache.split(' '), own, ...decks.split(' ')])].filter((f) => f && !counted.has(f));
const extraRows = extra.map((f) => {
  const raw = size(path.join(dir, f)) ?? 0;
  const gz = size(path.join(dir, f + '.gz'));
  const br = size(path.join(dir, f + '.br'));
  return {f, raw, gz: gz ?? raw, br: br ?? gz ?? raw};
});
const visit = {f: 'first visit in all', raw: total.raw + sum(extraRows, 'raw'), gz: total.gz + sum(extraRows, 'gz'),
  br: total.br + sum(extraRows, 'br')};
console.log(`The service worker's install adds:`);
for (const r of extraRows) console.log(line(r.f, r.raw, r.gz, r.br));
console.log(line(visit.f, visit.raw, visit.gz, visit.br));

// The wasm as the page names it, fetched or carried inside the page (there
// as hex, which the page's brotli packs to within a few KB of the wasm's).
const wasmName = (/"(clinko\.[0-9a-f]{8}\.wasm)"/.exec(page) || [])[1];
const wasmRaw = wasmName && size(path.join(dir, wasmName));
const wasm = wasmRaw && {f: wasmName, raw: wasmRaw, br: size(path.join(dir, wasmName + '.br')) ?? wasmRaw};
let over = false;
for (const [what, t, budget] of [['the first card', total, BUDGET], ['the first visit', visit, VISIT_BUDGET], ['the wasm', wasm, WASM_BUDGET]]) {
  if (t && t.br > budget) {
    console.error(`size_budget: ${what}: ${kb(t.br)} brotli is over the budget of ${kb(budget)} by ${kb(t.br - budget)}`);
    over = true;
  }
}
if (!wasm) {
  console.error('size_budget: index.html names no wasm of the build');
  over = true;
}
if (over) process.exit(1);
console.log(`brotli ${kb(total.br)} of ${kb(BUDGET)} to the first card, ${kb(visit.br)} of ${kb(VISIT_BUDGET)} in all, ` +
  `the wasm ${kb(wasm.br)} of ${kb(WASM_BUDGET)}; gzip ${kb(total.gz)} and ${kb(visit.gz)}`);
