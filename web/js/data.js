// The game's text resources by name ("translation", "Json_ENG_1"). What the
// first frame needs comes in two preloaded start files, before main: the
// scene, and the texts of the player's language. The cards
// come one file per deck, as the build writes them (Json_ENG_1 for the first
// English deck), each read only at a game's start: the first deck's download
// starts from the page's head (index.html), the others once a game has shown
// or the page is idle (otherDecks, or on a first visit the service worker:
// start.js), and a
// deck a game asks for that is not on its way yet at once. The engine reads
// them all through loadText, and asks textComing whether one it lacks is
// still on its way: a game started before its cards are in waits for the
// download already made, never for a second one (and never for a
// synchronous request).

import {PLAIN_NAME, app, french, guard, later, params} from './core.js';
import {wake} from './frames.js';  // so that a resting engine sees what came in

const texts = new Map();
const sceneParam = params.get('scene');
const sceneName = sceneParam === null ? 'scene' : sceneParam;
// A download that stalls (no answer, or no byte for STALL_MS) is given up,
// so that a link that hangs ends in the "could not load" message, as one
// that fails does, rather than in a page that waits for good. The body is
// watched as it is read (a stream passed through), so a slow link that
// keeps sending is never cut off.
const STALL_MS = 8000;
export async function fetchOk(url) {
  const control = new AbortController();
  let timer = 0;
  const arm = () => {
    clearTimeout(timer);
    timer = setTimeout(() => control.abort(new Error(url + ': no data for ' + STALL_MS / 1000 + ' s')), STALL_MS);
  };
  arm();
  let r;
  try {
    r = await fetch(url, {credentials: 'same-origin', signal: control.signal});
  } catch (e) {
    clearTimeout(timer);
    throw e;
  }
  if (!r.ok || !r.body || !window.TransformStream) {
    clearTimeout(timer);
    if (!r.ok) throw new Error(url + ': HTTP ' + r.status);
    return r;
  }
  const watched = r.body.pipeThrough(new TransformStream({
    transform(chunk, out) {
      arm();
      out.enqueue(chunk);
    },
    flush() {
      clearTimeout(timer);
    },
  }));
  return new Response(watched, {status: r.status, statusText: r.statusText, headers: r.headers});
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

// The decks of the player's language by resource name: each one's index
// (from 0, as the engine counts them) and its download.
const prefix = french ? 'Json_FR_' : 'Json_ENG_';
const decks = new Map([...files.keys()]
  .filter((n) => n.startsWith(prefix) && /^[1-9][0-9]*$/.test(n.slice(prefix.length)))
  .map((n) => [n, {index: Number(n.slice(prefix.length)) - 1, coming: false, failed: false, asked: false, settled: null}]));
const FIRST = prefix + '1';  // the deck index.html asks for with the page

// The engine reads a deck in a task of its own: at once when a game waits
// for it, else the first deck a moment after it came with the page, well
// before a player can reach it. The others come later, when the engine may
// be at rest: a call would wake it, so they are read at their game's start.
function prepare(deck) {
  if (app.running) guard(() => app.M._clk_prepare_content(deck.index));
}

function fetchDeck(name) {
  const deck = decks.get(name);
  deck.coming = true;
  deck.settled = later(() => fetchText(name)).then(() => {
    deck.coming = false;
    deck.failed = false;
    if (deck.asked) {
      prepare(deck);  // a call into the engine: frames run after it
    } else if (app.running && name === FIRST) {
      setTimeout(() => prepare(deck), 100);
    }
  }, (e) => {
    deck.coming = false;
    deck.failed = true;
    console.warn('Clinko:', e.message);
    if (deck.asked) wake();
  });
  return deck.settled;
}

// Main runs: the first deck, if it is in, is read soon after.
export function prepareContent() {
  if (texts.has(FIRST)) setTimeout(() => prepare(decks.get(FIRST)), 100);
}

// The decks not asked for yet, fetched; resolves once every deck is in or its
// download failed. They come after the first card or on an idle page, so that
// they never share the link with what the first card needs.
export function otherDecks() {
  return Promise.all([...decks].map(([name, deck]) => deck.settled || fetchDeck(name)));
}

// The files of the player's language's decks, as the service worker names
// them, once the downloads under way are over (so that the worker never
// fetches one the page is still fetching).
export async function deckFiles() {
  await Promise.all([...decks.values()].map((deck) => deck.settled));
  return [...decks.keys()].map((name) => 'data/' + files.get(name));
}

// A language's start file, as index.html names it.
export function startTexts(fr) {
  const meta = document.querySelector('meta[name="clinko-texts"], meta[name="clinko-texts-inline"]');
  return meta && meta.getAttribute(fr ? 'data-fr' : 'data-en');
}

// A data block's text when index.html carries it (the build's
// CLINKO_WEB_INLINE), else null.
function inline(id) {
  const block = document.getElementById(id);
  return block ? block.textContent : null;
}

// A language's start file: texts by name, JSON ones as JSON.
async function fetchTexts(url, carried) {
  const all = carried !== null ? JSON.parse(carried) : await (await fetchOk(url)).json();
  for (const [name, text] of Object.entries(all)) texts.set(name, typeof text === 'string' ? text : JSON.stringify(text));
}

// Fetches the start files, the scene and the player's language's texts, which
// index.html preloads (and another scene a test asks for); resolves once they
// are in. The first deck's fetch, which index.html started, is taken up
// beside them.
export function preload() {
  const link = document.getElementById('clinko-start');
  const own = startTexts(french), ownCarried = inline(french ? 'clinko-texts-fr' : 'clinko-texts-en');
  const sceneCarried = inline('clinko-start-data');
  const start = (async () => {
    const scene = sceneCarried !== null ? Promise.resolve(sceneCarried)
      : fetchOk((link && link.getAttribute('href')) || 'start.json').then((r) => r.text());
    await Promise.all([scene.then((text) => texts.set('scene', text)), (own || ownCarried !== null) && fetchTexts(own, ownCarried)]);
    // Another scene (?scene=, as the tests ask for theirs) comes on its own,
    // listed by the build or not; one that is not there is reported missing.
    if (PLAIN_NAME.test(sceneName) && !texts.has(sceneName)) {
      await fetchText(sceneName, files.get(sceneName) || sceneName + '.json').catch(() => {});
    }
  })();
  if (decks.has(FIRST)) fetchDeck(FIRST);
  return start;
}

export function loadText(name) {
  if (texts.has(name)) return texts.get(name);
  const deck = decks.get(name);
  if (deck) {
    deck.asked = true;
    // A failed download is tried again, once, for the next game's start.
    if (deck.failed && !deck.coming) fetchDeck(name);
  }
  return null;
}

// A deck not asked for yet is fetched now: the game waits for it.
export function textComing(name) {
  const deck = decks.get(name);
  if (!deck || texts.has(name)) return false;
  deck.asked = true;
  if (!deck.settled) fetchDeck(name);
  return deck.coming;
}
