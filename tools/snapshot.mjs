// The first screen of the page, made at build time: the real start-up run
// natively (`clinko snapshot`: the render ops of its first drawn frames and
// the alert it shows at launch), drawn by the page's own modules (ops.js,
// draw.js, alert.js) into a small DOM of our own (snapshot_dom.mjs), and
// written as one data block (a script element of a type no browser runs)
// that index.html carries and its inline script parses and puts in the stage
// before the first paint: as raw text, the screens the page does not show
// cost its parse next to nothing. Each element keeps its object
// id and the values it was drawn with, so that the page's ops.js adopts it
// when the engine starts instead of drawing it again.
//
//   node tools/snapshot.mjs --clinko build/release/clinko --lang en [--data DIR] [--viewport 390x844] [--answered]
//
// With --answered, the start of a player who answered the privacy notice:
// the template lists the preference stores it was drawn with (data-prefs),
// and the page shows it only under one of them.
import {spawnSync} from 'node:child_process';

import {installDom, toHtml} from './snapshot_dom.mjs';

function option(name, fallback) {
  const i = process.argv.indexOf('--' + name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
function die(message) {
  console.error('snapshot:', message);
  process.exit(1);
}

const clinko = option('clinko');
const lang = option('lang', 'en');
const viewport = option('viewport', '390x844');
if (!clinko || !/^(en|fr)$/.test(lang) || !/^\d+x\d+$/.test(viewport)) {
  die('usage: node tools/snapshot.mjs --clinko PATH --lang en|fr [--data DIR] [--viewport WxH]');
}
const args = ['snapshot', '--lang', lang, '--viewport', viewport];
if (option('data')) args.push('--data', option('data'));
if (process.argv.includes('--answered')) args.push('--answered');
const run = spawnSync(clinko, args, {encoding: 'utf8', maxBuffer: 16 << 20});
if (run.error || run.status !== 0) die(`${clinko} ${args.join(' ')} failed: ${run.error || run.stderr}`);
const shot = JSON.parse(run.stdout);
if (!shot.frames.length) die('the start-up drew nothing');

const {stage} = installDom(lang);
const {DRAWN_DEFAULTS, present} = await import('../web/js/ops.js');
const {alertDialog} = await import('../web/js/alert.js');
for (const frame of shot.frames) present(frame);
// Large batches are applied in a task of their own.
await new Promise((resolve) => setTimeout(resolve, 50));

// What each element was drawn with: the page compares the engine's first
// ops with it and applies only what differs.
const drawn = new Map();
for (const frame of shot.frames) {
  for (const op of JSON.parse(frame)) {
    if (op.op === 'set') drawn.set(op.id, Object.assign(drawn.get(op.id) || {}, op));
    if (op.op === 'del') drawn.delete(op.id);
  }
}
for (const el of stage.querySelectorAll('.o')) {
  const n = el._clinko;
  const values = drawn.get(n.id) || {};
  // Left out where the page can tell them (ops.js, adoptPainted).
  for (const k of Object.keys(values)) if (k in DRAWN_DEFAULTS && values[k] === DRAWN_DEFAULTS[k]) delete values[k];
  if (values.name === el.dataset.object) delete values.name;
  for (const [k, css] of [['x', 'left'], ['y', 'top'], ['w', 'width'], ['h', 'height']]) {
    if (values[k] !== undefined && el.style[css] === values[k] + 'px') delete values[k];
  }
  if (values.spans && values.spans.every(([t, size]) => size === 0) &&
      JSON.stringify(values.spans.map(([t]) => t)) === JSON.stringify(n.inner.childNodes.map((c) => c.textContent))) {
    delete values.spans;
  }
  delete values.op;
  delete values.id;
  el.setAttribute('data-id', String(n.id));
  el.setAttribute('data-op', JSON.stringify(values));
  // Fitting a label needs the browser's layout: it stays hidden until the
  // page's script fits it.
  if (n.fitText && n.txt) {
    n.txt.classList.add('fitting');
    n.inner.style.fontSize = n.fs + 'px';
  }
}

let html = stage.childNodes.map(toHtml).join('');
if (shot.alerts.length) {
  const [title, message] = shot.alerts[0];
  const backdrop = alertDialog('alert0', title, message);
  backdrop.setAttribute('data-snapshot', '');
  html += toHtml(backdrop);
}
const prefs = shot.prefs ? ` data-prefs='${JSON.stringify(shot.prefs).replace(/&/g, '&amp;').replace(/'/g, '&#39;')}'` : '';
// Nothing in it may end the block early or change how it is read.
if (/<\/script|<!--/i.test(html)) die('the first screen holds text a data block cannot');
process.stdout.write(`<script type="text/x-clinko-screen" data-lang="${lang}"${prefs} data-frames="${shot.frames.length}">${html}</script>\n`);
process.exit(0);
