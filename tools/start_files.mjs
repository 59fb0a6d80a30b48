#!/usr/bin/env node
// Writes the start files of the web build (cmake/site/data.cmake): what the page
// needs before main. start.json is what every start needs, the scene, as it
// is; start.en.json and start.fr.json the texts of one language by resource
// name (its translations and privacy notice), so that a phone downloads only
// its own. A French table keeps the English entries that it lacks, which the
// game shows in their place. The JSON goes without its indentation, which
// halves the scene a slow phone parses, and as JSON rather than a string of
// it, which would escape every quote. data/ stays the one source. Prints the
// names written, one a line.
//
//   node tools/start_files.mjs DATA_DIR OUT_DIR
import fs from 'node:fs';
import path from 'node:path';

const [data, out] = process.argv.slice(2);
if (!data || !out) {
  console.error('usage: node tools/start_files.mjs DATA_DIR OUT_DIR');
  process.exit(2);
}
const read = (name) => {
  try {
    return fs.readFileSync(path.join(data, name), 'utf8');
  } catch (e) {
    console.error(`start_files: data/${name}: ${e.code === 'ENOENT' ? 'missing' : e.message}`);
    process.exit(1);
  }
};
const json = (name) => {
  try {
    return JSON.parse(read(name));
  } catch (e) {
    console.error(`start_files: data/${name} is not JSON: ${e.message}`);
    process.exit(1);
  }
};

const translation = json('translation.json');
if (!translation || typeof translation !== 'object' || typeof translation.en !== 'object' || !translation.en) {
  console.error('start_files: data/translation.json has no "en" table');
  process.exit(1);
}
const french = translation.fr && typeof translation.fr === 'object' ? translation.fr : {};
const missing = Object.fromEntries(Object.entries(translation.en).filter(([k]) => !Object.hasOwn(french, k)));
const files = {
  'start.json': json('scene.json'),
  'start.en.json': {
    translation: {en: translation.en},
    txt_noticeEn: read('txt_noticeEn.txt'),
    txt_textEn: read('txt_textEn.txt'),
  },
  'start.fr.json': {
    translation: Object.keys(missing).length ? {fr: french, en: missing} : {fr: french},
    txt_noticeFr: read('txt_noticeFr.txt'),
    txt_textFr: read('txt_textFr.txt'),
  },
};
fs.mkdirSync(out, {recursive: true});
for (const [name, content] of Object.entries(files)) {
  fs.writeFileSync(path.join(out, name), JSON.stringify(content) + '\n');
  console.log(name);
}
