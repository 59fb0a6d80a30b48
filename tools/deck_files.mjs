#!/usr/bin/env node
// Writes one file per deck from a content file, for the web build
// (cmake/site/data.cmake): the page downloads only the deck a game needs.
// data/Json_ENG.json stays the one source; deck i (from 1) of it becomes
// OUT_DIR/Json_ENG_i.json, the deck's object on one line. Prints the names
// written, one a line.
//
//   node tools/deck_files.mjs data/Json_ENG.json OUT_DIR
import fs from 'node:fs';
import path from 'node:path';

const [src, out] = process.argv.slice(2);
if (!src || !out) {
  console.error('usage: node tools/deck_files.mjs CONTENT_FILE OUT_DIR');
  process.exit(2);
}
const decks = JSON.parse(fs.readFileSync(src, 'utf8'));
if (!Array.isArray(decks) || !decks.length || !decks.every((d) => d && typeof d === 'object' && !Array.isArray(d))) {
  console.error(`deck_files: ${src} is not a list of decks`);
  process.exit(1);
}
const stem = path.basename(src, '.json');
fs.mkdirSync(out, {recursive: true});
decks.forEach((deck, i) => {
  const name = `${stem}_${i + 1}.json`;
  fs.writeFileSync(path.join(out, name), JSON.stringify(deck) + '\n');
  console.log(name);
});
