// The web app's speed in headless Chromium: time to the first interactive
// frame and to the first card, cold and warm, on loopback and on a throttled
// phone (4x CPU slowdown, Chrome's "Slow 4G" network), beside a plain page
// of the same text; main-thread long tasks; the engine's cost per frame, idle
// and with the bottle spinning; whether an idle frame touches the page; the
// initial WebAssembly memory. Everything is measured from outside the page's
// own code: an init script wraps what the bridge hands to the module, and
// the page is driven through CDP. docs/QUALITY.md has the figures.
//
//   make bench-web [BENCH_WEB_ARGS="..."]      (builds first)
//   node bench/web_perf.mjs [options]
//
//   --runs N          loads per kind (default 20); 0 measures the engine's
//                     frames only
//   --json FILE       every figure, and every run's, as JSON
//   --trace FILE      also records one throttled cold start to the first card
//                     as a Chrome trace (the browser's performance panel opens
//                     it), prints what its longest main-thread tasks spent
//                     their time on, and profiles idle engine frames
//   --dist DIR        another build of the site, e.g. one linked with
//                     --profiling-funcs so that profiles name the C++ functions
//   --server node     a plain node server instead of `clinko serve`
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {answers, freePort, launchBrowser, pinSeed} from '../tests/web/helpers.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const DIST = path.join(ROOT, 'build/web/dist');
const STATIC_PAGE = path.join(ROOT, 'bench/fixtures/static_page.html');

const opts = {runs: 20, json: null, trace: null, dist: DIST, server: 'clinko'};
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i];
  if (a === '--runs') opts.runs = Math.max(0, parseInt(process.argv[++i], 10) || 0);  // 0: the engine's frames only
  else if (a === '--json') opts.json = process.argv[++i];
  else if (a === '--trace') opts.trace = process.argv[++i];
  else if (a === '--dist') opts.dist = path.resolve(process.argv[++i]);
  else if (a === '--server' && ['clinko', 'node'].includes(process.argv[i + 1])) opts.server = process.argv[++i];
  else {
    console.error('usage: node bench/web_perf.mjs [--runs N] [--json FILE] [--trace FILE] [--dist DIR] [--server clinko|node]');
    process.exit(2);
  }
}

// DevTools' "Slow 4G" preset, the one called "Fast 3G" before Chrome 123:
// 150 ms * 3.75 of latency, 1.6 Mbit/s * 0.9 down and 750 kbit/s * 0.9 up.
const SLOW_4G = {offline: false, latency: 562.5, downloadThroughput: 180000, uploadThroughput: 84375, connectionType: 'cellular4g'};
const CONDITIONS = [
  {name: 'loopback', cpu: 1, network: null},
  {name: 'throttled', cpu: 4, network: SLOW_4G},
];
const PHONE = {viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true, locale: 'en-US'};
const SEED = 7;  // the engine's random seed, so that every run deals the same cards
const TIMEOUT = 60000;

const TARGETS = {
  readyLoopbackCold: 200,   // ms, first interactive frame, cold, loopback
  readyThrottled: 2000,     // ms, first interactive frame, throttled (cold and warm)
  longTask: 50,             // ms, longest main-thread task under the 4x slowdown
  engineFrame: 0.5,         // ms, median engine frame
  idleMutations: 0,
  initialMemory: 4 * 1024 * 1024,
};

// ---- serving ----

const TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8', '.txt': 'text/plain; charset=utf-8', '.svg': 'image/svg+xml', '.wasm': 'application/wasm'};

// `dir` served by the project's own server (the release build, else the
// native one), or by a small node server when neither is built or when
// --server node asks for it (it sends neither compressed twins nor
// anything but no-cache).
async function serve(dir, probe) {
  for (const bin of opts.server === 'clinko' ? ['build/release/clinko', 'build/native/clinko'] : []) {
    const exe = path.join(ROOT, bin);
    if (!fs.existsSync(exe)) continue;
    const port = await freePort();
    const child = spawn(exe, ['serve', '--port', String(port), '--dir', dir], {stdio: ['ignore', 'ignore', 'ignore']});
    const url = `http://127.0.0.1:${port}/`;
    if (await answers(url + probe, 3000)) {
      return {url, kind: `${bin} serve`, close: () => new Promise((r) => (child.exitCode !== null ? r() : (child.once('exit', r), child.kill())))};
    }
    child.kill();
  }
  const server = http.createServer((req, res) => {
    const file = path.join(dir, path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)));
    if (!file.startsWith(dir + path.sep)) return res.writeHead(403).end();
    fs.readFile(file, (err, body) => {
      if (err) return res.writeHead(404).end();
      res.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache'}).end(body);
    });
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {url: `http://127.0.0.1:${server.address().port}/`, kind: 'node server',
    close: () => new Promise((r) => (server.closeAllConnections(), server.close(() => r())))};
}

// ---- what runs in the page before its own scripts ----

// Records long tasks; for the app, wraps the module's frame entry point and
// the bridge's present() to time them, notes when the start button came
// into the page and the first frame that shows a card's text after an armed tap,
// and keeps the size of the module's memory when it is first set. For the
// static page, the first display frame with the start button in it.
// "Shown" times are taken in the task after that frame, once it is painted.
function probe({app}) {
  const P = window.__perf = {longtasks: [], frames: [], record: false, ready: null, shown: null,
    armed: false, tap: null, card: null, cardShown: null, heapInitial: null, heap: null, at: {}};
  const mark = (what) => {
    if (!(what in P.at)) P.at[what] = performance.now();
  };
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) P.longtasks.push([e.startTime, e.duration]);
    }).observe({type: 'longtask'});
  } catch (e) {
    // no long task timing here
  }
  const afterFrame = (key) => setTimeout(() => {
    P[key] = performance.now();
  }, 0);
  const find = (name) => document.querySelector(`[data-object="${name}"]`);
  addEventListener('pointerup', (e) => {
    if (P.armed && P.tap === null) P.tap = e.timeStamp;
  }, true);

  if (!app) {
    const look = () => {
      if (!find('StartButton')) return requestAnimationFrame(look);
      P.ready = performance.now();
      afterFrame('shown');
    };
    requestAnimationFrame(look);
    return;
  }

  let create;
  Object.defineProperty(window, 'createClinko', {
    configurable: true,
    get: () => create && ((m) => create(instrument(m))),
    set: (f) => {
      create = f;
    },
  });

  function instrument(m) {
    mark('scripts');
    let heap;
    // The runtime copies the module's properties back and forth while it
    // starts: only real values count.
    Object.defineProperty(m, 'HEAPU8', {configurable: true, enumerable: true, get: () => heap, set: (v) => {
      if (!v) return;
      mark('instantiated');
      heap = v;
      if (P.heapInitial === null) P.heapInitial = v.length;
      P.heap = v.length;
    }});
    const started = m.bridge.started;
    m.bridge.started = () => {
      mark('main');
      return started();
    };
    const present = m.bridge.present;
    let presentMs = 0;
    m.bridge.present = (ops) => {
      const t0 = performance.now();
      try {
        return present(ops);
      } finally {
        presentMs += performance.now() - t0;
      }
    };
    // The start button is ready once it is in the page with its label
    // fitted. The page may add a frame's elements in a task after the
    // frame, so this watches the page rather than the frame's return.
    let inFrame = false;
    const readyNow = () => {
      const b = find('StartButton');
      if (!b || b.querySelector('.fitting')) return;
      P.ready = performance.now();
      watch.disconnect();
      // Painted: in the task after this frame's rendering, or after the next
      // frame's when the button came in a task of its own.
      if (inFrame) afterFrame('shown');
      else requestAnimationFrame(() => afterFrame('shown'));
    };
    const watch = new MutationObserver(readyNow);
    watch.observe(document, {childList: true, subtree: true, attributes: true, attributeFilter: ['class']});
    let raw, bottleTurn = '';
    const frame = (seconds) => {
      presentMs = 0;
      const t0 = performance.now();
      inFrame = true;
      try {
        return raw(seconds);
      } finally {
        // After the watcher's callback for this frame's changes, which was
        // queued first.
        queueMicrotask(() => {
          inFrame = false;
        });
        const t1 = performance.now();
        mark('frame');
        if (P.record) {
          const b = find('Bottle');
          const turn = b ? b.style.transform : '';
          P.frames.push([t1 - t0, presentMs, turn !== bottleTurn ? 1 : 0]);
          bottleTurn = turn;
        }
        if (P.armed && P.card === null && find('CardText') && find('CardText').textContent !== '') {
          P.card = t1;
          afterFrame('cardShown');
        }
      }
    };
    Object.defineProperty(m, '_clk_frame', {configurable: true, enumerable: true, get: () => frame, set: (f) => {
      if (f && f !== frame) raw = f;
    }});
    return m;
  }
}

// ---- driving a page ----

// The page is driven through its own CDP session only: a Playwright locator
// would inject Playwright's selector engine into the page, and under the CPU
// slowdown compiling it is a long task of its own, which the long task
// observer cannot tell from the app's.
async function newPage(context, cond) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  if (cond.cpu !== 1) await cdp.send('Emulation.setCPUThrottlingRate', {rate: cond.cpu});
  if (cond.network) {
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', cond.network);
  }
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));

  // fn(arg) evaluated in the page, its value (awaited) returned.
  const run = async (fn, arg) => {
    const r = await cdp.send('Runtime.evaluate', {expression: `(${fn})(${JSON.stringify(arg === undefined ? null : arg)})`,
      returnByValue: true, awaitPromise: true});
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception ? r.exceptionDetails.exception.description : r.exceptionDetails.text);
    return r.result.value;
  };
  // Until fn(arg) is true in the page, polled every 16 ms.
  const until = (fn, arg, what, timeout = TIMEOUT) => run(`(a) => new Promise((resolve, reject) => {
    const end = performance.now() + ${timeout};
    const poll = () => {
      let v;
      try { v = (${fn})(a); } catch (e) { return reject(e); }
      if (v) return resolve(v);
      if (performance.now() > end) return reject(new Error('waited ${timeout} ms for ' + ${JSON.stringify(what)}));
      setTimeout(poll, 16);
    };
    poll();
  })`, arg);
  // A finger's tap on the centre of the first element matching `css`.
  const tap = async (css) => {
    const box = await run((s) => {
      const el = document.querySelector(s);
      if (!el) return null;
      const r = el.getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    }, css);
    if (!box) throw new Error(`no ${css} on the page`);
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: box[0], y: box[1]}]});
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  };
  return {page, cdp, errors, run, until, tap, tapObject: (name) => tap(`#stage [data-object="${name}"]`)};
}

// Whether the player sees the scene object `name`: its opacity times its
// ancestors' (hidden panels stay in the page at opacity 0).
function shownIn(name) {
  const el = document.querySelector(`#stage [data-object="${name}"]`);
  let a = el ? 1 : 0;
  for (let e = el; e && e.id !== 'stage'; e = e.parentElement) {
    const s = getComputedStyle(e);
    a *= s.visibility === 'hidden' ? 0 : parseFloat(s.opacity);
  }
  return a > 0.5;
}

// From the launch to the categories: the alert, the privacy notice (first
// launch only) and the start button.
async function toCategories(d) {
  await d.until(() => document.querySelector('[role="dialog"] button'), null, 'the alert');
  await d.tap('[role="dialog"] button');
  await d.until(() => !document.querySelector('[role="dialog"]'), null, 'the alert to close');
  if (await d.run(shownIn, 'PrivacyNotice')) {
    await d.tapObject('AcceptButton');
    await d.until(() => {
      const n = document.querySelector('#stage [data-object="PrivacyNotice"]');
      return !n || getComputedStyle(n).opacity === '0';
    }, null, 'the privacy notice to close');
  }
  await d.tapObject('StartButton');
  await d.until(() => {
    const panel = document.querySelector('#stage [data-object="CategoriesPanel"]');
    const r = document.querySelector('#stage [data-object="Category1Button"]').getBoundingClientRect();
    return getComputedStyle(panel).opacity === '1' && r.left >= 0 && r.right <= innerWidth;
  }, null, 'the categories');
}

// One load measured: the first interactive frame, then for the app the tap
// on the first deck and its first card.
async function measureLoad(d, {app, load}) {
  await load();
  await d.until(() => window.__perf && window.__perf.shown !== null, null, 'the first frame');
  if (app) {
    await toCategories(d);
    await d.run(() => {
      window.__perf.armed = true;
    });
    await d.tapObject('Category1Button');
    await d.until(() => window.__perf.cardShown !== null, null, 'the first card');
  }
  return d.run(() => {
    const P = window.__perf;
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    return {
      ready: P.shown,
      card: P.cardShown === null ? null : P.cardShown - P.tap,
      longest: P.longtasks.reduce((m, [, d]) => Math.max(m, d), 0),
      longtasks: P.longtasks,
      heapInitial: P.heapInitial,
      heap: P.heap,
      bytes: entries.reduce((s, e) => s + (e.transferSize || 0), 0),
      // Where the time to the first frame goes.
      steps: {...P.at, shown: P.shown,
        wasm: Math.max(0, ...entries.filter((e) => /\.wasm$/.test(e.name)).map((e) => e.responseEnd)),
        // The start file, which main waits for; the content file comes on its own.
        data: Math.max(0, ...entries.filter((e) => /\/start\.[0-9a-f]+\.json$/.test(e.name)).map((e) => e.responseEnd)),
        content: Math.max(0, ...entries.filter((e) => /\/data\/Json_[A-Z]+\.json$/.test(e.name)).map((e) => e.responseEnd))},
    };
  });
}

const LOAD = {timeout: TIMEOUT, waitUntil: 'domcontentloaded'};

async function openContext(browser, app, {isolated = false} = {}) {
  const context = await browser.newContext({...PHONE, serviceWorkers: isolated ? 'block' : 'allow'});
  if (app) await context.addInitScript(pinSeed, SEED);  // the same cards on every run
  await context.addInitScript(probe, {app});
  // A cross-origin isolated page reads performance.now() to 5 µs instead
  // of 100 µs: the page's response gets the two headers that isolate it.
  if (isolated) {
    await context.route(/\/index\.html(\?|$)/, async (route) => {
      const r = await route.fetch();
      await route.fulfill({response: r, headers: {...r.headers(), 'cross-origin-opener-policy': 'same-origin',
        'cross-origin-embedder-policy': 'require-corp'}});
    });
  }
  return context;
}

async function coldRun(browser, urls, cond, app) {
  const context = await openContext(browser, app);
  try {
    const d = await newPage(context, cond);
    const r = await measureLoad(d, {app, load: () => d.page.goto(app ? urls.app : urls.static, LOAD)});
    if (d.errors.length) throw new Error(d.errors.join('\n'));
    return r;
  } finally {
    await context.close();
  }
}

// A context whose first load primes the cache; each call reloads it.
async function warmPage(browser, urls, cond, app) {
  const context = await openContext(browser, app);
  const d = await newPage(context, cond);
  await measureLoad(d, {app, load: () => d.page.goto(app ? urls.app : urls.static, LOAD)});
  // Warm means what a second visit finds: the service worker, when the
  // site has one, installed and in control of the page.
  if (app && urls.serviceWorker) {
    await d.until(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, 'the service worker', 120000);
  }
  return {
    run: async () => {
      const r = await measureLoad(d, {app, load: () => d.page.reload(LOAD)});
      if (d.errors.length) throw new Error(d.errors.join('\n'));
      return r;
    },
    close: () => context.close(),
  };
}

// ---- the engine's frames ----

// What the game panel shows, in one look; `shown` is shownIn, handed in
// since the page knows only what is sent to it (see GAME_STATE).
function gameState(shown) {
  const el = (n) => document.querySelector(`#stage [data-object="${n}"]`);
  const text = (n) => (el(n) ? el(n).textContent : '');
  const s = {bottle: shown('Bottle'), next: shown('NextPlayer'), end: shown('EndGame'), rate: shown('RateMe'),
    turn: el('Bottle').style.transform, title: text('CardTitle')};
  s.sig = JSON.stringify([s.title, text('CardText'), s.bottle, s.next, s.end, s.rate, shown('CardText')]);
  return s;
}

// gameState as the page runs it.
const GAME_STATE = `() => (${gameState})(${shownIn})`;

// Idle on the categories page: DOM changes over 2 s, main-thread busy time
// and engine frames over 5 s, then the cost of 300 engine frames; then the
// bottle's spins until 300 frames moved it.
async function engineCost(browser, urls, cpu) {
  const context = await openContext(browser, true, {isolated: true});
  try {
    const d = await newPage(context, {cpu, network: null});
    await d.cdp.send('Performance.enable');
    await measureLoad(d, {app: false, load: () => d.page.goto(urls.app, LOAD)});
    if (!(await d.run(() => crossOriginIsolated))) throw new Error('the page is not cross-origin isolated');
    await toCategories(d);
    await d.page.waitForTimeout(1000);

    const idleDom = await d.run(() => new Promise((resolve) => {
      let mutations = 0;
      const frames0 = window.clinkoBridge.view().frames;
      const mo = new MutationObserver((list) => {
        mutations += list.length;
      });
      mo.observe(document, {subtree: true, childList: true, attributes: true, characterData: true});
      setTimeout(() => {
        mo.disconnect();
        resolve({mutations, frames: window.clinkoBridge.view().frames - frames0});
      }, 2000);
    }));

    const metric = async () => {
      const {metrics} = await d.cdp.send('Performance.getMetrics');
      const get = (n) => metrics.find((m) => m.name === n).value;
      return {task: get('TaskDuration'), script: get('ScriptDuration'), frames: await d.run(() => window.clinkoBridge.view().frames)};
    };
    const m0 = await metric(), t0 = Date.now();
    await d.page.waitForTimeout(5000);
    const m1 = await metric(), seconds = (Date.now() - t0) / 1000;
    const idleCpu = {busy: (m1.task - m0.task) / seconds, script: (m1.script - m0.script) / seconds,
      fps: (m1.frames - m0.frames) / seconds};

    const record = (on) => d.run((r) => {
      window.__perf.record = r;
      if (r) window.__perf.frames = [];
      return window.__perf.frames;
    }, on);
    await record(true);
    await d.until(() => window.__perf.frames.length >= 300, null, '300 frames');
    const idle = await record(false);

    // The game: card after card until the bottle has spun over 300 frames.
    const look = () => d.run(GAME_STATE);
    // A tap the game ignores (a card still coming in) is tapped again.
    const tapUntil = async (name, fn, arg, what) => {
      for (let i = 0; i < 8; i++) {
        await d.tapObject(name);
        try {
          return await d.until(fn, arg, what, 2000);
        } catch (e) {
          if (!/^Error: waited/.test(e.message)) throw e;
        }
      }
      throw new Error(`no ${what} after 8 taps on ${name}`);
    };
    const changed = `(sig) => (${GAME_STATE})().sig !== sig`;
    await tapUntil('Category1Button', `() => (${GAME_STATE})().title !== ''`, null, 'first card');
    let s = await look(), spins = 0;
    const spin = [];
    for (let step = 0; spin.length < 300; step++) {
      if (step > 600) throw new Error('the bottle did not spin over 300 frames in 600 cards');
      if (s.bottle) {
        await record(true);
        await tapUntil('TapArea', `(turn) => (${GAME_STATE})().turn !== turn`, s.turn, 'turn of the bottle');
        // At rest once it has not moved for 700 ms.
        await d.run(() => new Promise((resolve) => {
          const bottle = document.querySelector('#stage [data-object="Bottle"]');
          let turn = bottle.style.transform, still = performance.now();
          const poll = () => {
            if (bottle.style.transform !== turn) [turn, still] = [bottle.style.transform, performance.now()];
            if (performance.now() - still > 700) resolve();
            else setTimeout(poll, 50);
          };
          poll();
        }));
        spin.push(...(await record(false)).filter((f) => f[2]));
        spins++;
        s = await look();
        if (!s.bottle) continue;  // already put away
      }
      let target = 'TapArea';
      if (s.end) {
        let n = 1;
        while (n < 4 && !(await d.run(shownIn, `EndCategory${n}`))) n++;
        target = `EndCategory${n}`;
      } else if (s.rate) {
        target = 'CloseRateButton';
      } else if (s.next) {
        target = 'NextPlayerClose';
      }
      await tapUntil(target, changed, s.sig, `change from ${s.sig}`);
      s = await look();
    }
    if (d.errors.length) throw new Error(d.errors.join('\n'));
    const heap = await d.run(() => [window.__perf.heapInitial, window.__perf.heap]);
    return {cpu, idleDom, idleCpu, idle, spin, spins, heapInitial: heap[0], heap: heap[1]};
  } finally {
    await context.close();
  }
}

// ---- statistics ----

function quantile(sorted, q) {
  if (!sorted.length) return NaN;
  const k = (sorted.length - 1) * q, lo = Math.floor(k), hi = Math.ceil(k);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (k - lo);
}

function stats(values) {
  const v = values.filter((x) => typeof x === 'number' && Number.isFinite(x)).sort((a, b) => a - b);
  return {n: v.length, median: quantile(v, 0.5), p10: quantile(v, 0.1), p90: quantile(v, 0.9), min: v[0], max: v[v.length - 1],
    mean: v.reduce((s, x) => s + x, 0) / v.length};
}

// Sessions of engineCost at one CPU rate as one: every frame pooled, and
// each session's medians to show how much they differ.
function mergeSessions(list) {
  const idle = list.flatMap((x) => x.idle), spin = list.flatMap((x) => x.spin);
  const mean = (f) => list.reduce((s, x) => s + f(x), 0) / list.length;
  return {
    cpu: list[0].cpu, sessions: list.length,
    idleDom: {mutations: list.reduce((s, x) => s + x.idleDom.mutations, 0), frames: list.reduce((s, x) => s + x.idleDom.frames, 0),
      seconds: 2 * list.length},
    idleCpu: {busy: mean((x) => x.idleCpu.busy), script: mean((x) => x.idleCpu.script), fps: mean((x) => x.idleCpu.fps)},
    idle: {...frameStats(idle), sessionMedians: list.map((x) => frameStats(x.idle).total.median)},
    spin: {...frameStats(spin), spins: list.reduce((s, x) => s + x.spins, 0), sessionMedians: list.map((x) => frameStats(x.spin).total.median)},
    heapInitial: Math.max(...list.map((x) => x.heapInitial)), heap: Math.max(...list.map((x) => x.heap)),
  };
}

function frameStats(frames) {
  const total = stats(frames.map((f) => f[0])), present = stats(frames.map((f) => f[1]));
  return {frames: frames.length, total, present, engine: stats(frames.map((f) => f[0] - f[1]))};
}

// ---- the trace of one throttled cold start ----

async function traceStart(browser, urls, file) {
  const cond = CONDITIONS[1];
  const context = await openContext(browser, true);
  try {
    const d = await newPage(context, cond);
    await browser.startTracing(d.page, {path: file, screenshots: false,
      categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel', 'v8', 'v8.execute',
        'disabled-by-default-v8.cpu_profiler', 'blink.user_timing', 'loading']});
    const r = await measureLoad(d, {app: true, load: () => d.page.goto(urls.app, LOAD)});
    await browser.stopTracing();
    return {run: r, tasks: longestTasks(JSON.parse(fs.readFileSync(file, 'utf8')))};
  } finally {
    await context.close();
  }
}

// A C++ function's name without its template arguments and parameters.
function shortName(name) {
  let s = (name || '(anonymous)').replace(/\(anonymous namespace\)/g, '{anon}').replace(/operator\(\)/g, 'operator#call');
  for (let prev = ''; prev !== s;) [prev, s] = [s, s.replace(/<[^<>]*>/g, '')];
  for (let prev = ''; prev !== s;) [prev, s] = [s, s.replace(/\([^()]*\)/g, '')];
  // Binaryen's name for a body that several identical functions share.
  return s.replace(/ const$/, '').replace('operator#call', 'operator()').replace(/^byn\$mgfn-shared\$/, 'shared body of ').trim() || name;
}

// What the engine's idle frames spend their time on: the sampling profiler
// over 5 s on the categories page, counting only the samples taken inside
// the module's frame entry point.
async function profileIdle(browser, urls) {
  const context = await openContext(browser, true, {isolated: true});
  try {
    const d = await newPage(context, {cpu: 1, network: null});
    await measureLoad(d, {app: false, load: () => d.page.goto(urls.app, LOAD)});
    await toCategories(d);
    await d.page.waitForTimeout(1000);
    await d.cdp.send('Profiler.enable');
    await d.cdp.send('Profiler.setSamplingInterval', {interval: 50});
    await d.cdp.send('Profiler.start');
    await d.page.waitForTimeout(5000);
    const {profile} = await d.cdp.send('Profiler.stop');
    const nodes = new Map(profile.nodes.map((n) => [n.id, n]));
    const parent = new Map();
    for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
    const label = (f) => `${shortName(f.functionName)} ${f.url ? path.basename(f.url) : ''}`.trim();
    const self = new Map(), total = new Map();
    let inFrame = 0;
    for (const id of profile.samples) {
      const stack = [];
      for (let k = id; k !== undefined; k = parent.get(k)) stack.push(nodes.get(k).callFrame);
      if (!stack.some((f) => f.functionName === 'frame' && !f.url.includes('.js'))) continue;
      inFrame++;
      const k = label(stack[0]);
      self.set(k, (self.get(k) || 0) + 1);
      for (const f of new Set(stack.map(label))) total.set(f, (total.get(f) || 0) + 1);
    }
    // Leaving out the way in (tick, the entry point...), on nearly every stack.
    const top = (m, n) => [...m].map(([fn, c]) => ({fn, share: c / (inFrame || 1)})).filter((x) => x.share < 0.95)
      .sort((x, y) => y.share - x.share).slice(0, n);
    return {samples: inFrame, self: top(self, 10), total: top(total, 16)};
  } finally {
    await context.close();
  }
}

// The renderer main thread's longest tasks, each with the events directly
// under it and the functions the sampling profiler saw most in it.
function longestTasks(trace) {
  const events = trace.traceEvents || trace;
  const mains = new Map();
  for (const e of events) if (e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain') mains.set(`${e.pid}:${e.tid}`, 0);
  for (const e of events) if (e.ph === 'X' && mains.has(`${e.pid}:${e.tid}`)) mains.set(`${e.pid}:${e.tid}`, mains.get(`${e.pid}:${e.tid}`) + 1);
  const main = [...mains].sort((a, b) => b[1] - a[1])[0][0];
  const onMain = events.filter((e) => e.ph === 'X' && `${e.pid}:${e.tid}` === main && e.dur !== undefined);
  const runs = onMain.filter((e) => e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask');
  const tasks = runs.filter((t) => !runs.some((o) => o !== t && o.ts <= t.ts && o.ts + o.dur >= t.ts + t.dur && o.dur >= t.dur &&
    (o.dur > t.dur || o.ts < t.ts || runs.indexOf(o) < runs.indexOf(t)))).filter((t) => t.dur > 50000)
    .sort((a, b) => b.dur - a.dur).slice(0, 6);
  // The app's navigation, where the page's clock starts.
  const navEvent = events.find((e) => e.name === 'navigationStart' && `${e.pid}:${e.tid}` === main &&
    /\/index\.html/.test((e.args && e.args.data && e.args.data.documentLoaderURL) || ''));
  const nav = navEvent ? navEvent.ts : 0;

  // Samples of the main thread's CPU profile, on the trace's clock.
  const nodes = new Map(), samples = [], clocks = new Map();
  for (const e of events) {
    if (e.name === 'Profile' && `${e.pid}:${e.tid}` === main) clocks.set(e.id, e.args.data.startTime);
  }
  for (const e of events) {
    const p = e.name === 'ProfileChunk' && clocks.has(e.id) && e.args.data.cpuProfile;
    if (!p) continue;
    for (const n of p.nodes || []) nodes.set(`${e.id}:${n.id}`, {...n, parent: n.parent === undefined ? undefined : `${e.id}:${n.parent}`});
    const deltas = e.args.data.timeDeltas || [];
    let clock = clocks.get(e.id);
    (p.samples || []).forEach((id, i) => {
      clock += deltas[i] || 0;
      samples.push([clock, `${e.id}:${id}`]);
    });
    clocks.set(e.id, clock);
  }
  const label = (f) => `${shortName(f.functionName)} ${f.url ? path.basename(f.url) : ''}${f.url && !f.url.endsWith('.wasm') ? ':' + (f.lineNumber + 1) : ''}`.trim();
  const skip = new Set(['(idle)', '(program)', '(root)', '(garbage collector)']);
  const WRAPPERS = new Set(['RunTask', 'ThreadControllerImpl::RunTask', 'BlinkScheduler_PerformMicrotaskCheckpoint', 'RunMicrotasks',
    'v8.callFunction', 'V8.RunMicrotasks']);
  const within = (inner, outer) => inner !== outer && inner.ts >= outer.ts && inner.ts + inner.dur <= outer.ts + outer.dur;
  return tasks.map((t) => {
    const inside = onMain.filter((e) => within(e, t));
    const kids = (p) => inside.filter((e) => within(e, p) && !inside.some((q) => q !== e && within(q, p) && within(e, q)));
    const expand = (e) => (WRAPPERS.has(e.name) ? kids(e).flatMap(expand) : [e]);
    const children = kids(t).flatMap(expand).sort((x, y) => y.dur - x.dur).slice(0, 6)
      .map((e) => ({name: e.name, ms: e.dur / 1000, what: e.args && e.args.data && (e.args.data.url || e.args.data.functionName || '')}));
    // Self time by function, and time with the function on the stack.
    const self = new Map(), total = new Map();
    let sampled = 0;
    for (const [ts, id] of samples) {
      if (ts < t.ts || ts > t.ts + t.dur) continue;
      const n = nodes.get(id);
      if (!n || skip.has(n.callFrame.functionName)) continue;
      sampled++;
      const k = label(n.callFrame);
      self.set(k, (self.get(k) || 0) + 1);
      const seen = new Set();
      for (let m = n; m; m = nodes.get(m.parent)) if (!skip.has(m.callFrame.functionName)) seen.add(label(m.callFrame));
      for (const f of seen) total.set(f, (total.get(f) || 0) + 1);
    }
    const top = (m, k) => [...m].sort((x, y) => y[1] - x[1]).slice(0, k).map(([fn, c]) => ({fn, share: c / (sampled || 1)}));
    return {ms: t.dur / 1000, at: nav ? (t.ts - nav) / 1000 : null, children, self: top(self, 8), total: top(total, 14)};
  });
}

// ---- report ----

// The first frame's way, in the order things happen.
const STEPS = [['scripts', 'scripts run'], ['wasm', 'wasm fetched'], ['data', 'start data fetched'], ['instantiated', 'instantiated'],
  ['main', 'main done'], ['frame', 'first engine frame'], ['shown', 'painted'], ['content', 'content file fetched']];

const f1 = (x) => (Number.isFinite(x) ? x.toFixed(x >= 100 ? 0 : 1) : '–');
const f3 = (x) => (Number.isFinite(x) ? x.toFixed(3) : '–');
const spread = (s) => `${f1(s.median)} (${f1(s.p10)}–${f1(s.p90)}; max ${f1(s.max)})`;
const mib = (b) => (b / 1048576).toFixed(2) + ' MiB';

async function main() {
  const dist = opts.dist;
  const top = fs.existsSync(dist) ? fs.readdirSync(dist) : [];
  const css = top.find((f) => /^style(\.[0-9a-f]+)?\.css$/.test(f));
  if (!top.some((f) => /^clinko(\.[0-9a-f]+)?\.wasm$/.test(f)) || !css) throw new Error(`no web build in ${dist}: run make web`);
  const staticDir = fs.mkdtempSync(path.join(os.tmpdir(), 'clinko-static-'));
  fs.copyFileSync(STATIC_PAGE, path.join(staticDir, 'static_page.html'));
  fs.copyFileSync(path.join(dist, css), path.join(staticDir, 'style.css'));
  const appServer = await serve(dist, 'index.html');
  const staticServer = await serve(staticDir, 'static_page.html');
  const urls = {app: appServer.url + 'index.html', static: staticServer.url + 'static_page.html', serviceWorker: top.includes('sw.js')};
  const precompressed = fs.readdirSync(dist, {recursive: true}).filter((f) => /\.(br|gz)$/.test(f)).length;
  const browser = await launchBrowser();
  const result = {date: new Date().toISOString(), chromium: browser.version(), nproc: os.availableParallelism(),
    cpu: os.cpus()[0].model, server: appServer.kind,
    dist: dist.startsWith(ROOT + path.sep) ? path.relative(ROOT, dist) : dist, precompressed,
    serviceWorker: top.includes('sw.js'), runs: opts.runs, loads: {}, engine: []};
  const log = (...a) => console.error(...a);
  try {
    for (const cond of opts.runs ? CONDITIONS : []) {
      for (const kind of ['cold', 'warm']) {
        const rows = {app: [], static: []};
        const warm = kind === 'warm' ? {app: await warmPage(browser, urls, cond, true), static: await warmPage(browser, urls, cond, false)} : null;
        for (let i = 0; i < opts.runs; i++) {
          for (const target of ['app', 'static']) {
            rows[target].push(warm ? await warm[target].run() : await coldRun(browser, urls, cond, target === 'app'));
          }
          log(`${cond.name} ${kind} ${i + 1}/${opts.runs}: app ${f1(rows.app[i].ready)} ms, card ${f1(rows.app[i].card)} ms, ` +
            `longest task ${f1(rows.app[i].longest)} ms; static ${f1(rows.static[i].ready)} ms`);
        }
        if (warm) await Promise.all([warm.app.close(), warm.static.close()]);
        const app = rows.app, st = rows.static;
        result.loads[`${cond.name} ${kind}`] = {
          ready: stats(app.map((r) => r.ready)), card: stats(app.map((r) => r.card)), longest: stats(app.map((r) => r.longest)),
          longTasks: stats(app.map((r) => r.longtasks.filter(([, d]) => d > 50).length)),
          bytes: stats(app.map((r) => r.bytes)), heapInitial: stats(app.map((r) => r.heapInitial)), heap: stats(app.map((r) => r.heap)),
          staticReady: stats(st.map((r) => r.ready)), staticBytes: stats(st.map((r) => r.bytes)),
          steps: Object.fromEntries(STEPS.map(([k]) => [k, stats(app.map((r) => r.steps[k]))])),
          runs: {app, static: st},  // every run's figures, for --json
        };
      }
    }
    // Three sessions at full speed, where the target applies: one page's
    // median moves by some 10% from one session to the next.
    for (const [cpu, sessions] of [[1, 3], [4, 1]]) {
      const list = [];
      for (let i = 0; i < sessions; i++) {
        log(`engine frames, ${cpu}x CPU, session ${i + 1}/${sessions}...`);
        list.push(await engineCost(browser, urls, cpu));
      }
      result.engine.push(mergeSessions(list));
    }
    if (opts.trace) {
      log(`tracing a throttled cold start into ${opts.trace}...`);
      result.trace = await traceStart(browser, urls, opts.trace);
      result.trace.idle = await profileIdle(browser, urls);
    }
  } finally {
    await browser.close();
    await appServer.close();
    await staticServer.close();
    fs.rmSync(staticDir, {recursive: true, force: true});
  }
  if (opts.json) fs.writeFileSync(opts.json, JSON.stringify(result, null, 2) + '\n');
  report(result);
}

const pct = (x) => `${(x * 100).toFixed(0)}%`;

function report(r) {
  const out = [];
  out.push(`Chromium ${r.chromium}, ${r.nproc} CPUs (${r.cpu}); ${r.dist} served by ${r.server} ` +
    `(${r.precompressed} precompressed files, ${r.serviceWorker ? 'a' : 'no'} service worker); ${r.runs} runs each.`);
  out.push('');
  const loads = Object.entries(r.loads);
  if (loads.length) {
    out.push('Times in ms: median (p10–p90; max).');
    out.push('');
    out.push('| Load | First interactive frame | Static page | Ratio | Tap to first card | Longest task | Bytes |');
    out.push('|---|---|---|---|---|---|---|');
    for (const [name, l] of loads) {
      out.push(`| ${name} | ${spread(l.ready)} | ${spread(l.staticReady)} | ${(l.ready.median / l.staticReady.median).toFixed(1)}× | ` +
        `${spread(l.card)} | ${f1(l.longest.median)} (max ${f1(l.longest.max)}) | ${Math.round(l.bytes.median / 1024)} KiB |`);
    }
    out.push('');
    out.push('Where the app\'s first interactive frame goes (median ms from navigation start):');
    out.push('');
    out.push(`| Load | ${STEPS.map(([, t]) => t).join(' | ')} |`);
    out.push(`|---|${STEPS.map(() => '---|').join('')}`);
    for (const [name, l] of loads) out.push(`| ${name} | ${STEPS.map(([k]) => f1(l.steps[k].median)).join(' | ')} |`);
    out.push('');
  }
  out.push('| Engine frame (ms) | CPU | Frames | Median | Mean | p90 | Session medians | of which present() median |');
  out.push('|---|---|---|---|---|---|---|---|');
  for (const e of r.engine) {
    for (const [name, s] of [['idle, categories', e.idle], [`bottle spinning (${e.spin.spins} spins)`, e.spin]]) {
      out.push(`| ${name} | ${e.cpu}× | ${s.frames} | ${f3(s.total.median)} | ${f3(s.total.mean)} | ${f3(s.total.p90)} | ` +
        `${s.sessionMedians.map(f3).join(', ')} | ${f3(s.present.median)} |`);
    }
  }
  out.push('');
  for (const e of r.engine) {
    out.push(`Idle, ${e.cpu}× CPU: ${e.idleDom.mutations} DOM mutations over ${e.idleDom.seconds} s (${e.idleDom.frames} engine frames); ` +
      `main thread busy ${pct(e.idleCpu.busy)} (script ${pct(e.idleCpu.script)}), ${e.idleCpu.fps.toFixed(1)} engine frames/s.`);
  }
  const heapInitial = Math.max(...r.engine.map((e) => e.heapInitial));
  const heapAfter = Math.max(...r.engine.map((e) => e.heap));
  out.push(`WebAssembly memory: ${mib(heapInitial)} when instantiated, ${mib(heapAfter)} after the bottle's spins.`);
  out.push('');

  const engine1 = r.engine.find((e) => e.cpu === 1);
  const checks = [];
  if (loads.length) {
    const cold = r.loads['loopback cold'], thr = [r.loads['throttled cold'], r.loads['throttled warm']];
    checks.push(['first interactive frame, cold, loopback < 200 ms (median)', cold.ready.median < TARGETS.readyLoopbackCold],
      ['first interactive frame, throttled < 2 s (median, cold and warm)', thr.every((l) => l.ready.median < TARGETS.readyThrottled)],
      ['no long task over 50 ms under 4× (every throttled run)', thr.every((l) => l.longest.max <= TARGETS.longTask)]);
  }
  checks.push(['engine < 0.5 ms per frame, idle (median, 1×)', engine1.idle.total.median < TARGETS.engineFrame],
  ['engine < 0.5 ms per frame, bottle spinning (median, 1×)', engine1.spin.total.median < TARGETS.engineFrame],
  ['no DOM change on an idle frame', r.engine.every((e) => e.idleDom.mutations === TARGETS.idleMutations)],
  ['initial wasm memory ≤ 4 MiB', heapInitial <= TARGETS.initialMemory]);
  for (const [what, ok] of checks) out.push(`- ${ok ? 'met' : 'NOT MET'}: ${what}`);
  if (r.trace) {
    const fns = (list) => list.map((x) => `${x.fn} ${pct(x.share)}`).join(', ');
    out.push('');
    out.push(`Longest main-thread tasks of a traced throttled cold start (first card after ${f1(r.trace.run.card)} ms):`);
    for (const t of r.trace.tasks) {
      out.push(`- ${f1(t.ms)} ms at ${f1(t.at)} ms: ${t.children.map((c) => `${c.name}${c.what ? ' ' + path.basename(String(c.what)) : ''} ${f1(c.ms)}`).join(', ')}`);
      out.push(`  self: ${fns(t.self)}`);
      out.push(`  on the stack: ${fns(t.total)}`);
    }
    out.push(`Idle engine frames, ${r.trace.idle.samples} samples inside the frame entry point:`);
    out.push(`  self: ${fns(r.trace.idle.self)}`);
    out.push(`  on the stack: ${fns(r.trace.idle.total)}`);
  }
  console.log(out.join('\n'));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
