// The game's text resources by name ("translation", "Json_ENG"). What the
// first frame needs comes in one preloaded start file, before main; the
// content file of the player's language is fetched beside it and only read
// at a game's start. The engine reads them all through loadText.

import {PLAIN_NAME, app, french, guard, later, params} from './core.js';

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

async function fetchText(name) {
  texts.set(name, await (await fetchOk('data/' + files.get(name))).text());
}

let contentIn = null;  // the content file's fetch

// Once the game runs and its cards are in, the engine reads them in a task
// of its own, well before a player can reach a deck.
export function prepareContent() {
  if (!contentIn) return;
  contentIn.then(() => setTimeout(() => {
    if (app.running) guard(() => app.M._clk_prepare_content());
  }, 100), () => {});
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
    // Another scene (tests, ?scene=) comes on its own.
    if (PLAIN_NAME.test(sceneName) && !texts.has(sceneName) && files.has(sceneName)) await fetchText(sceneName);
  })();
  if (files.has(contentName)) {
    contentIn = later(() => fetchText(contentName));
    contentIn.catch((e) => console.warn('Clinko:', e.message));
  }
  return start;
}

// A text asked for before its fetch came in: a synchronous request, which
// only a game started in the first moments after opening ever needs.
export function loadText(name) {
  if (!texts.has(name) && name === contentName && files.has(name)) {
    try {
      const x = new XMLHttpRequest();
      x.open('GET', 'data/' + files.get(name), false);
      x.send();
      if (x.status === 200) texts.set(name, x.responseText);
    } catch (e) {
      // offline and not kept: the game reports that the cards could not be loaded
    }
  }
  return texts.has(name) ? texts.get(name) : null;
}
