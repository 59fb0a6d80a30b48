// The game's text resources by name ("translation", "Json_ENG"). What the
// first frame needs comes in one preloaded start file, before main; the
// content file of the player's language is fetched beside it and only read
// at a game's start. The engine reads them all through loadText, and asks
// textComing whether one it lacks is still on its way: a game started
// before the cards are in waits for the download already made, never for a
// second one (and never for a synchronous request).

import {PLAIN_NAME, app, french, guard, later, params} from './core.js';
import {wake} from './frames.js';  // so that a resting engine sees what came in

const texts = new Map();
const sceneParam = params.get('scene');
const sceneName = sceneParam === null ? 'scene' : sceneParam;
const contentName = french ? 'Json_FR' : 'Json_ENG';

export async function fetchOk(url) {
  const r = await fetch(url, {credentials: 'same-origin'});
  if (!r.ok) throw new Error(url + ': HTTP ' + r.status);
  return r;
}

// The data files of this build, as the page names them, so that nothing
// asks for a file that is not there.
function dataFiles() {
  const meta = document.querySelector('meta[name="clinko-data"]');
  const files = new Map();
  for (const f of ((meta && meta.content) || '').split(' ')) {
    const m = /^([A-Za-z0-9_-]+)\.(json|txt)$/.exec(f);
    if (m) files.set(m[1], f);
  }
  return files;
}
const files = dataFiles();

async function fetchText(name, file = files.get(name)) {
  texts.set(name, await (await fetchOk('data/' + file)).text());
}

let contentComing = false;  // the content file's download is under way
let contentFailed = false;  // and the last one failed
let asked = false;          // the engine wanted the content before it was in
let whenContentSettled;
// Resolves once the content file is in or its first download failed.
export const contentSettled = new Promise((r) => (whenContentSettled = r));

// The engine reads the cards in a task of its own: at once when a game
// waits for them, else a moment after they came in, well before a player
// can reach a deck.
function prepare() {
  if (app.running) guard(() => app.M._clk_prepare_content());
}

function fetchContent() {
  contentComing = true;
  const done = later(() => fetchText(contentName));
  done.then(() => {
    contentComing = false;
    contentFailed = false;
    if (asked) {
      prepare();  // a call into the engine: frames run after it
    } else if (app.running) {
      setTimeout(prepare, 100);
    }
  }, (e) => {
    contentComing = false;
    contentFailed = true;
    console.warn('Clinko:', e.message);
    if (asked) wake();
  }).finally(whenContentSettled);
}

// Main runs: cards already in are read soon after.
export function prepareContent() {
  if (texts.has(contentName)) setTimeout(prepare, 100);
}

// Fetches the start file (and another scene a test asks for); resolves once
// they are in. The content file's fetch starts beside it.
export function preload() {
  const link = document.getElementById('clinko-start');
  const start = (async () => {
    const all = await (await fetchOk((link && link.getAttribute('href')) || 'start.json')).json();
    for (const [name, text] of Object.entries(all)) {
      if (typeof text === 'string') texts.set(name, text);
    }
    // Another scene (?scene=, as the tests ask for theirs) comes on its own,
    // listed by the build or not; one that is not there is reported missing.
    if (PLAIN_NAME.test(sceneName) && !texts.has(sceneName)) {
      await fetchText(sceneName, files.get(sceneName) || sceneName + '.json').catch(() => {});
    }
  })();
  if (files.has(contentName)) fetchContent();
  else whenContentSettled();
  return start;
}

export function loadText(name) {
  if (texts.has(name)) return texts.get(name);
  if (name === contentName) {
    asked = true;
    // A failed download is tried again, once, for the next game's start.
    if (contentFailed && !contentComing) fetchContent();
  }
  return null;
}

export function textComing(name) {
  if (name !== contentName || texts.has(name)) return false;
  asked = true;
  return contentComing;
}
