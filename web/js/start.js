// The start: the wasm and the data fetched side by side in tasks of their
// own, the module created once both are in, main's start steps run in short
// tasks, the frame loop begun once the game runs, and the service worker
// registered once the first visit's own downloads are over.

import {app, fail, french, guard, later, loading, nextTask} from './core.js';
import {deckFiles, fetchOk, otherDecks, preload, prepareContent, startTexts} from './data.js';
import {startFrames} from './frames.js';
import {deliverEarlyInput} from './input.js';
import {resendSize} from './stage.js';

// The module's file, under the content-hashed name that index.html preloads
// (or names, when it carries the module itself).
export function wasmUrl() {
  const link = document.getElementById('clinko-wasm');
  return (link && (link.getAttribute('href') || link.getAttribute('data-href'))) || 'clinko.wasm';
}

// The module's bytes when index.html carries them, as hex in a data block
// (the build's CLINKO_WEB_INLINE), else null. Read once, then dropped.
function inlineWasm() {
  const block = document.getElementById('clinko-wasm-hex');
  if (!block) return null;
  const hex = block.textContent.trim();
  block.remove();
  const digit = (c) => (c < 58 ? c - 48 : c - 87);  // '0'-'9', 'a'-'f'
  const bytes = new Uint8Array(hex.length >> 1);
  for (let i = 0, k = 0; i < bytes.length; i++, k += 2) bytes[i] = (digit(hex.charCodeAt(k)) << 4) | digit(hex.charCodeAt(k + 1));
  return bytes;
}

// The service worker (sw.js) keeps the game for offline play. It registers
// once the page's own downloads are over: a second after a game has shown
// (its first card painted and fitted by then, even on a slow phone) or once
// the page has been loaded 5 s and is idle. On a first visit its install
// downloads only what the page has not needed yet (the worker's script,
// the manifest), and then it keeps every deck of the player's language,
// one at a time (those the page has come from the browser's cache), so
// that a first visit that reached a card plays every deck offline. A page
// that starts under a worker (a later visit) fetches the other decks at
// that moment, through it, and has it keep the other language's texts too.
// Where there is none (file://, a plain-http address other than this
// machine's) or it is refused, the game just plays online, with every deck
// fetched at that moment.
let whenGameShown;
const gameHasShown = new Promise((r) => (whenGameShown = r));
export function gameShown() {
  whenGameShown();
}

function loadedAndIdle() {
  return new Promise((resolve) => {
    const idle = () => setTimeout(() => {
      if (window.requestIdleCallback) requestIdleCallback(resolve, {timeout: 2000});
      else resolve();
    }, 5000);
    if (document.readyState === 'complete') idle();
    else window.addEventListener('load', idle, {once: true});
  });
}

function laterDownloads() {
  const worker = (location.protocol === 'http:' || location.protocol === 'https:') && navigator.serviceWorker;
  const controlled = !!(worker && worker.controller);
  const afterGame = gameHasShown.then(() => new Promise((r) => setTimeout(r, 1000)));
  Promise.race([afterGame, loadedAndIdle()]).then(async () => {
    if (!worker || controlled) await otherDecks();
    if (!worker) return;
    try {
      worker.register('sw.js?lang=' + (french ? 'fr' : 'en')).catch(() => {});
    } catch (e) {
      return;  // refused
    }
    const registration = await worker.ready;
    // (The other language's texts, unless the page carries them.)
    const other = document.getElementById(french ? 'clinko-texts-en' : 'clinko-texts-fr') ? [] : [startTexts(!french)];
    const keep = controlled ? [...(await deckFiles()), ...other] : await deckFiles();
    if (registration.active) registration.active.postMessage({keep});
  }).catch(() => {});
}

// Main's start steps, for about 5 ms per task, the page free in between.
export function startSteps() {
  const steps = () => guard(() => {
    const t0 = performance.now();
    let more;
    do more = app.M._clk_start_step(); while (more && performance.now() - t0 < 5);
    if (more) nextTask(steps);
  });
  nextTask(steps);
}

// Main has loaded the scene: the game runs.
export function started() {
  app.running = true;
  loading.hidden = true;
  resendSize();
  startFrames();
  deliverEarlyInput();
  prepareContent();
}

// Creates the module with `bridge` as what the engine calls. Requests are
// made in tasks after this script's: each costs the page a few milliseconds
// on a slow phone, and the script's own run is the first long task of a
// first visit. The page preloads the wasm and the start file, so nothing
// waits longer for them.
export function start(bridge) {
  if (typeof window.createClinko !== 'function') {
    fail(new Error('clinko.js did not load'));
    return;
  }
  laterDownloads();
  const dataReady = later(preload);
  dataReady.catch(() => {});  // reported once, by the module's start below

  // The module and the data load side by side; main runs once both are in.
  function instantiateWasm(imports, receive) {
    later(async () => {
      const bytes = inlineWasm();
      let result;
      if (bytes) {
        result = await WebAssembly.instantiate(bytes, imports);
      } else {
        const r = await fetchOk(wasmUrl());
        const type = (r.headers.get('Content-Type') || '').split(';')[0].trim();
        result = type === 'application/wasm' && WebAssembly.instantiateStreaming
          ? await WebAssembly.instantiateStreaming(r, imports)
          : await WebAssembly.instantiate(await r.arrayBuffer(), imports);
      }
      await dataReady;
      receive(result.instance, result.module);
    }).catch(fail);
    return {};
  }

  app.M = {
    bridge,
    instantiateWasm,
    onAbort: (what) => fail(new Error('aborted: ' + what)),
    print: (line) => console.log(line),
    printErr: (line) => console.error(line),
  };
  // The runtime's own set-up in a task of its own too.
  nextTask(() => window.createClinko(app.M).catch(fail));
}
