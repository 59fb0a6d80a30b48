#!/usr/bin/env node
// What a phone downloads before the first card shows, in one language, as
// `clinko serve` sends it from the built site: each file's raw size, and the
// size of its .gz and .br twins (a file without a twin goes as it is); then
// what the service worker's install adds to the first visit (sw.js and what
// it keeps that the first card did not need: the manifest, and anything
// else of its list the page did not fetch).
// Fails when a gzip total is over its budget.
//
//   node tools/size_budget.mjs [--lang en|fr] [--dir build/web/dist]
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

// gzip bytes. The second edition of the cards doubled the content file (about
// 50 KB gzip of it in either language); the wasm then came down by 20 KB gzip
// (no RTTI, no printf floats, RapidJSON in place of nlohmann/json), and the
// first screen painted from index.html put back 6 KB gzip (both languages'
// screens and the style inside the page). One deck in place of the whole
// content file before the first card took some 37 KB gzip off, and the
// wasm's build flags and a few tables another 16 KB (82 to 66 KB). Then
// (113.2 to 103.9 KB in French) zopfli's twins (5%, 6 KB of it), one
// language's texts in place of both (1.4 KB in French, 1.7 in English), the
// module's loader minified (1 KB), the page's comments gone and its inline
// scripts minified (1 KB), and the three pictures not shown before the first
// card no longer counted; then 5 KB of the wasm's code (103.9 to 98.7 KB).
// The pictures then went into the page's style, which takes their bytes
// and leaves their requests and headers (the tab's icon stays a file), and
// the two scripts became one; with 0.8 KB off the wasm, 96.3 KB in French.
// French, the larger, sets it.
const BUDGET = 99 * 1024;
// The whole first visit: the service worker keeps the player's language
// only, and takes from the browser's cache what the page already has. Four
// deck files came to 2 KB gzip more than the one content file did; the other
// language's texts, kept so that it started offline too, added 2 KB (French:
// 142.5 KB). Then the install kept only what the first screens need and the
// deck played, leaving the other decks and the other language's texts to a
// later visit (about 40 KB gzip; 142.5 to 101.2 KB in French; 98.1 KB with
// the pictures in the page).
const VISIT_BUDGET = 101 * 1024;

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
// What the worker's install asks for beyond that (sw.js?lang=, PRECACHE
// and the language's texts as sw.js lists them; then the deck the page has,
// which the first card counts already).
const sw = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
const precache = (/const PRECACHE = '([^']*)'/.exec(sw) || [])[1];
const own = (new RegExp(`const TEXTS = \\{[^}]*\\b${lang}: '([^']+)'`).exec(sw) || [])[1];
if (precache === undefined || !own) {
  console.error('size_budget: sw.js names no PRECACHE or texts');
  process.exit(1);
}
const counted = new Set(files);
const extra = ['sw.js', ...precache.split(' '), own].filter((f) => f && !counted.has(f));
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

let over = false;
for (const [what, t, budget] of [['the first card', total, BUDGET], ['the first visit', visit, VISIT_BUDGET]]) {
  if (t.gz > budget) {
    console.error(`size_budget: ${what}: ${kb(t.gz)} gzip is over the budget of ${kb(budget)} by ${kb(t.gz - budget)}`);
    over = true;
  }
}
if (over) process.exit(1);
console.log(`gzip ${kb(total.gz)} of ${kb(BUDGET)} to the first card, ${kb(visit.gz)} of ${kb(VISIT_BUDGET)} in all; ` +
  `brotli ${kb(total.br)} and ${kb(visit.br)}`);
