// The web app's speed and its sleep in headless Chromium, each held to a
// limit measured in the same run: one HTML file of the app's own screens
// (bench/web_limit.mjs), with no WebAssembly and nearly no script.
//
// - Loads, the app and the limit alternated: the first usable paint (the
//   launch alert's OK painted) and the first card, tapping each control as
//   soon as it shows; cold (a new browser context) and warm (a reload, both
//   pages under a service worker of their own); on loopback at 1× CPU, on a
//   phone at 4× with a slow 4G link, and at 6× on loopback and on the slow
//   link (where the deck is tapped before its content file is in). The link
//   is a throttling proxy (bench/web_proxy.mjs), so the service worker's
//   install shares it with the page, and it counts what a visit downloads.
//   The limit is served by the same server as the app, with its policy.
// - At rest on the roster, the deck page and a card: main-thread busy time
//   and animation-frame callbacks a second.
// - The engine's cost per frame, idle and with the bottle spinning; the tap
//   on a card to the next card painted (where its time goes, and the same
//   taps on a bare page beside it); how soon the page sleeps after a
//   spin; whether an idle frame touches the page; the initial memory.
// Everything is measured from outside the page's own code: an init script
// wraps what the page hands to the module, and the page is driven through
// CDP. docs/QUALITY.md has the figures.
//
//   make bench-web [BENCH_WEB_ARGS="..."]      (builds first)
//   node bench/web_perf.mjs [options]
//
//   --quick           3 runs, 10 s at rest, one engine session a CPU rate:
//                     a check that everything runs (some 4 minutes)
//   --runs N          loads per kind (default 20); 0 measures the engine's
//                     frames and the rest only
//   --rest S          seconds at rest measured on each screen (default 60)
//   --json FILE       every figure, and every run's, as JSON (default
//                     build/bench/web.json)
//   --trace FILE      also records one throttled cold start to the first card
//                     as a Chrome trace (the browser's performance panel opens
//                     it), prints what its longest main-thread tasks spent
//                     their time on, and profiles idle engine frames
//   --dist DIR        another build of the site, e.g. one linked with
//                     --profiling-funcs so that profiles name the C++ functions
//   --loads-on LIST   only these loads' conditions, e.g. "6x loopback,6x/Slow 4G"
//   --trace-plain     the trace without the sampling profiler, whose cost
//                     makes every task longer (no function names then)
//   --ready-in-frame  looks for the launch alert's OK in the next frame's
//                     callback instead of at once: looking lays the page out,
//                     which at once joins the first screen's first layout to
//                     the task that parsed it (app and limit alike)
//   --trace-on NAME   the load --trace records (default "4×/Slow 4G"; an x
//                     stands for ×, e.g. "6x loopback")
//   --clinko BIN      the `clinko` that serves it (default build/release/clinko,
//                     else build/native/clinko)
//   --server node     a plain node server instead of `clinko serve`
//   --only LIST       some of the sections: loads, visit, rest, engine
//   --keep-limit      keeps the limit page's folder and prints where it is
//   --tap-jitter      waits 400 ms plus up to a display frame between taps
//                     rather than 400 ms (24 frames at 60 Hz), so that the
//                     taps land at any moment of the display's frame, as a
//                     finger's do, rather than keeping the same phase
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

import {answers, freePort, launchBrowser, pinSeed} from '../tests/web/helpers.mjs';
import {serveLimit, snapshot, writeLimit} from './web_limit.mjs';
import {longestTasks, shortName} from './web_trace.mjs';
import {throttlingProxy} from './web_proxy.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const DIST = path.join(ROOT, 'build/web/dist');

const SECTIONS = ['loads', 'visit', 'rest', 'engine'];
const opts = {runs: 20, rest: 60, sessions: 3, only: new Set(SECTIONS), json: path.join(ROOT, 'build/bench/web.json'), trace: null, dist: DIST,
  server: 'clinko', clinko: null};
const USAGE = 'usage: node bench/web_perf.mjs [--quick] [--runs N] [--rest S] [--json FILE] [--trace FILE] [--dist DIR] ' +
  '[--loads-on LIST] [--trace-on NAME] [--trace-plain] [--ready-in-frame] [--clinko BIN] [--server clinko|node] [--only loads,visit,rest,engine] [--keep-limit] [--tap-jitter]';
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i];
  if (a === '--quick') Object.assign(opts, {runs: 3, rest: 10, sessions: 1});
  else if (a === '--runs') opts.runs = Math.max(0, parseInt(process.argv[++i], 10) || 0);  // 0: the engine's frames and the rest only
  else if (a === '--rest') opts.rest = Math.max(1, parseFloat(process.argv[++i]) || 60);
  else if (a === '--json') opts.json = path.resolve(process.argv[++i]);
  else if (a === '--trace') opts.trace = process.argv[++i];
  else if (a === '--loads-on') opts.loadsOn = process.argv[++i].replace(/(\d)x/g, '$1×').split(',');
  else if (a === '--ready-in-frame') opts.readyInFrame = true;
  else if (a === '--trace-plain') opts.tracePlain = true;
  else if (a === '--trace-on') opts.traceOn = process.argv[++i].replace(/(\d)x/g, '$1×');
  else if (a === '--dist') opts.dist = path.resolve(process.argv[++i]);
  else if (a === '--only') opts.only = new Set(process.argv[++i].split(',').filter((x) => SECTIONS.includes(x)));
  else if (a === '--keep-limit') opts.keepLimit = true;
  else if (a === '--tap-jitter') opts.tapJitter = true;
  else if (a === '--clinko') opts.clinko = path.resolve(process.argv[++i]);
  else if (a === '--server' && ['clinko', 'node'].includes(process.argv[i + 1])) opts.server = process.argv[++i];
  else {
    console.error(USAGE);
    process.exit(2);
  }
}

// DevTools' "Slow 4G" preset, the one called "Fast 3G" before Chrome 123:
// 150 ms * 3.75 of latency, 1.6 Mbit/s * 0.9 down and 750 kbit/s * 0.9 up.
const SLOW_4G = {latency: 562.5, down: 180000, up: 84375};
const CONDITIONS = [
  {name: 'loopback 1×', cpu: 1, network: null, kinds: ['cold', 'warm']},
  {name: '4×/Slow 4G', cpu: 4, network: SLOW_4G, kinds: ['cold', 'warm']},
  {name: '6× loopback', cpu: 6, network: null, kinds: ['cold']},
  // Where the deck is tapped before its content file is in.
  {name: '6×/Slow 4G', cpu: 6, network: SLOW_4G, kinds: ['cold']},
];
const PHONE = {viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true, locale: 'en-US'};
const SEED = 7;  // the engine's random seed, so that every run deals the same cards
const TIMEOUT = 60000;

// The goals, as ratios to the limit measured in the same run where they
// have one.
const GOALS = {
  readyLoopback: 1.5,       // first usable paint, loopback cold, × the limit
  readyThrottled: 1.2,      // first usable paint, 4×/Slow 4G cold, × the limit
  cardThrottled: 1.3,       // first card, 4×/Slow 4G cold, × the limit
  visitBytes: 130 * 1024,   // a first visit in all
  cardBytes: 100 * 1024,    // the first card's share
  restBusy: 0.001,          // main thread at rest, share of the time
  restCallbacks: 0,         // animation-frame callbacks at rest
  sleepAfterSpin: 1000,     // ms from the bottle's stop to the last callback
  nextCard: 20,             // ms, tap to next card painted, median at 1×
  longTask: 50,             // ms, longest task of any cold run at 6×
  wasmBrotli: 50 * 1024,
  // The engine's own figures from before.
  engineFrame: 0.5,         // ms, median engine frame
  idleMutations: 0,
  initialMemory: 4 * 1024 * 1024,
};

// The game's texts for a deck still on its way ("shuffling…" and the like),
// in every language, from the build's start file: not a card.
let NOT_CARDS = [];
function waitingTexts(dist) {
  const out = [];
  for (const f of fs.readdirSync(dist).filter((x) => /^start(\.[0-9a-f]+)?\.json$/.test(x))) {
    try {
      let t = JSON.parse(fs.readFileSync(path.join(dist, f), 'utf8')).translation;
      if (typeof t === 'string') t = JSON.parse(t);
      for (const lang of Object.values(t || {})) {
        for (const [k, v] of Object.entries(lang || {})) if (/shuffl|wait|loading/i.test(k) && typeof v === 'string') out.push(v.trim());
      }
    } catch (e) {
      console.error(`${f}: no translations read (${e.message})`);
    }
  }
  return out;
}

// ---- serving ----

const TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8', '.txt': 'text/plain; charset=utf-8', '.svg': 'image/svg+xml', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json'};

// `dir` served by the project's own server (the release build, else the
// native one), or by a small node server when neither is built or when
// --server node asks for it (it sends neither compressed twins nor
// anything but no-cache).
async function serve(dir, probe) {
  const bins = opts.clinko ? [opts.clinko] : ['build/release/clinko', 'build/native/clinko'].map((b) => path.join(ROOT, b));
  for (const exe of opts.server === 'clinko' ? bins : []) {
    const bin = path.relative(ROOT, exe).startsWith('..') ? exe : path.relative(ROOT, exe);
    if (!fs.existsSync(exe)) continue;
    const port = await freePort();
    const child = spawn(exe, ['serve', '--port', String(port), '--dir', dir], {stdio: ['ignore', 'ignore', 'ignore']});
    if (await answers(`http://127.0.0.1:${port}/${probe}`, 3000)) {
      return {port, kind: `${bin} serve`, close: () => new Promise((r) => (child.exitCode !== null ? r() : (child.once('exit', r), child.kill())))};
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
  return {port: server.address().port, kind: 'node server',
    close: () => new Promise((r) => (server.closeAllConnections(), server.close(() => r())))};
}

// ---- what runs in the page before its own scripts ----

// The same for the app and the limit: long tasks; animation-frame callbacks
// as they run; the launch alert's OK painted; after a tap on the first deck,
// the first card's text painted; after any tap, a change of the card's text
// painted. For the app it also wraps the module's frame entry point and the
// page's present() to time them, and keeps the size of the module's memory.
// "Painted" is the task after the frame that drew the change.
function probe({app, notCards = [], readyInFrame = false}) {
  const P = window.__perf = {longtasks: [], frames: [], record: false, ready: null, shown: null,
    tap: null, deckTaps: 0, card: null, cardShown: null, heapInitial: null, heap: null, at: {},
    ownTask: 0, csp: [], raf: 0, frameCalls: 0, rafLast: 0, lastUp: null, lastUpAt: null, lastUpOn: '', tapping: '', recordNext: false, nextCard: []};
  const mark = (what) => {
    if (!(what in P.at)) P.at[what] = performance.now();
  };
  // The task that runs this script is the bench's, not the page's: under
  // the slowdown, setting up the observer alone can take over 50 ms.
  const own = [performance.now(), Infinity];
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) {
        if (e.startTime <= own[1] && e.startTime + e.duration >= own[0]) P.ownTask = e.duration;
        else P.longtasks.push([e.startTime, e.duration]);
      }
    }).observe({type: 'longtask', buffered: true});
  } catch (e) {
    // no long task timing here
  }

  // A style or script the page's policy refused: the page would not look
  // or work as it should, so the run does not count.
  addEventListener('securitypolicyviolation', (e) => P.csp.push(`${e.violatedDirective} ${e.blockedURI}`));

  const raf = window.requestAnimationFrame.bind(window);
  let inCallback = false;
  window.requestAnimationFrame = (cb) => raf((t) => {
    P.raf++;
    P.rafLast = performance.now();
    inCallback = true;
    try {
      cb(t);
    } finally {
      // After the observer's callback for this callback's changes, which
      // was queued first.
      queueMicrotask(() => {
        inCallback = false;
      });
    }
  });
  // A change made in a frame's callback is painted by that frame; any other
  // by the next one. atFrame, if given, is told when that frame's callbacks run.
  const whenPainted = (fn, atFrame) => {
    const painted = () => {
      if (atFrame) atFrame(performance.now());
      setTimeout(() => fn(performance.now()), 0);
    };
    if (inCallback) painted();
    else raf(painted);
  };

  const find = (name) => document.querySelector(`[data-object="${name}"]`);
  // Scene objects leave the hit test to the engine (the event's target is
  // the stage): a tap is on the deck when it lands inside its box.
  const inside = (e, name) => {
    const el = find(name);
    const r = el && el.getBoundingClientRect();
    return !!r && e.clientX >= r.left && e.clientX <= r.right && e.clientY >= r.top && e.clientY <= r.bottom;
  };
  addEventListener('pointerup', (e) => {
    P.lastUp = e.timeStamp;
    P.lastUpAt = performance.now();  // its first listener: when the page got it
    P.lastUpOn = P.tapping || '';
    if (P.card === null && inside(e, 'Category1Button')) {
      P.tap = e.timeStamp;
      P.deckTaps++;
    }
  }, true);

  let cardText = null, readyAsked = false;
  const lookForReady = (inFrame) => {
    const ok = P.ready === null && document.querySelector('[role="dialog"] button');
    if (ok && ok.getClientRects().length && getComputedStyle(ok).visibility !== 'hidden') {
      P.ready = performance.now();
      const painted = (t) => {
        P.shown = t;
      };
      if (inFrame) setTimeout(() => painted(performance.now()), 0);
      else whenPainted(painted);
    }
  };
  const look = () => {
    if (!readyInFrame) lookForReady(false);
    else if (P.ready === null && !readyAsked) {
      readyAsked = true;
      raf(() => {
        readyAsked = false;
        lookForReady(true);
      });
    }
    const c = find('CardText'), title = find('CardTitle');
    const text = c ? c.textContent : '';
    if (text === cardText) return;
    // A text that says the deck is on its way is not a card.
    const waiting = notCards.includes(text.trim()) || (title && notCards.includes(title.textContent.trim()));
    if (P.card === null && P.tap !== null && text !== '' && !waiting) {
      P.cardText = text;
      P.card = performance.now();
      whenPainted((t) => {
        P.cardShown = t;
      });
    } else if (P.recordNext && text !== '') {
      // Where the time goes: the page gets the pointerup, its handler has
      // changed the text (the observer runs once it returns), the display's
      // next frame, and its paint.
      const entry = {on: P.lastUpOn, tap: P.lastUp, got: P.lastUpAt, changed: performance.now(), frame: null, painted: null};
      P.nextCard.push(entry);
      whenPainted((t) => {
        entry.painted = t;
      }, (t) => {
        entry.frame = t;
      });
    }
    cardText = text;
  };
  new MutationObserver(look).observe(document, {childList: true, subtree: true, characterData: true});
  own[1] = performance.now();

  if (!app) return;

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
    // Only what the page has is wrapped: a build without it still runs, and
    // the figures that needed it are missing.
    const bridge = m.bridge || {};
    const started = bridge.started;
    if (typeof started === 'function') {
      bridge.started = (...a) => {
        mark('main');
        return started(...a);
      };
    }
    const present = bridge.present;
    let presentMs = 0;
    if (typeof present === 'function') {
      bridge.present = (...a) => {
        const t0 = performance.now();
        try {
          return present(...a);
        } finally {
          presentMs += performance.now() - t0;
        }
      };
    }
    let raw, bottleTurn = '';
    const frame = (...a) => {
      presentMs = 0;
      const t0 = performance.now();
      try {
        return raw(...a);
      } finally {
        const t1 = performance.now();
        P.frameCalls++;
        mark('frame');
        if (P.record) {
          const b = find('Bottle');
          const turn = b ? b.style.transform : '';
          P.frames.push([t1 - t0, presentMs, turn !== bottleTurn ? 1 : 0]);
          bottleTurn = turn;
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

// The controls on the way to the first card, in order, each with what
// hides it while shown (the privacy notice shows on a first launch only).
const NOTICE = '#stage [data-object="PrivacyNotice"]';
const WAY = [['[role="dialog"] button', null], ['#stage [data-object="AcceptButton"]', null],
  ['#stage [data-object="StartButton"]', NOTICE], ['#stage [data-object="Category1Button"]', NOTICE]];
const DECK = WAY.length - 1;

// 1 + the index of the furthest control of `way` from `from` on that a
// finger can tap now, 0 when there is none. Tappable: shown (opacity over a
// half), in the viewport, nothing that hides it shown, and the topmost thing
// at its centre, or the scene's, whose objects leave the hit test to the
// engine.
function tappable({way, from}) {
  const opacity = (el) => {
    let a = el ? 1 : 0;
    for (let e = el; e; e = e.parentElement) {
      const s = getComputedStyle(e);
      a *= s.visibility === 'hidden' || s.display === 'none' ? 0 : parseFloat(s.opacity);
    }
    return a;
  };
  for (let i = way.length - 1; i >= from; i--) {
    const [css, hider] = way[i];
    const el = document.querySelector(css);
    if (!el || opacity(el) < 0.5 || (hider && opacity(document.querySelector(hider)) > 0.01)) continue;
    const r = el.getBoundingClientRect();
    const x = r.left + r.width / 2, y = r.top + r.height / 2;
    if (!r.width || x < 0 || y < 0 || x > innerWidth || y > innerHeight) continue;
    const hit = document.elementFromPoint(x, y);
    if (hit && (hit === el || el.contains(hit) || (hit.id === 'stage' && hit.contains(el)))) return i + 1;
  }
  return 0;
}

// Taps each control of the way as soon as a finger can tap it, up to the
// deck, or past it to its first card. A tap the page lets pass (no later
// control after 2 s, no card after 3 s) is tapped again, a few times at most.
async function walk(d, {toCard}) {
  const waited = (e) => {
    if (!/^Error: waited/.test(e.message)) throw e;
  };
  let from = 0;
  for (let taps = 0; taps < 12; taps++) {
    const i = (await d.until(tappable, {way: WAY, from}, `a control from ${WAY[from][0]}`)) - 1;
    if (i === DECK && !toCard) return;
    await d.tap(WAY[i][0]);
    if (i === DECK) {
      try {
        return await d.until(() => window.__perf.cardShown !== null, null, 'the first card', 3000);
      } catch (e) {
        waited(e);
        from = DECK;
        continue;
      }
    }
    from = i + 1;
    try {
      await d.until(tappable, {way: WAY, from}, 'the next control', 2000);
    } catch (e) {
      waited(e);
      from = i;
    }
  }
  throw new Error('no first card after 12 taps');
}

// One load measured: the first usable paint, then the first card with each
// control tapped as soon as it shows.
async function measureLoad(d, {load, proxy}) {
  proxy.reset();
  await load();
  await d.until(() => window.__perf && window.__perf.shown !== null, null, 'the first paint');
  await walk(d, {toCard: true});
  const bytes = proxy.counted.down;
  return d.run(() => {
    const P = window.__perf;
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    // The deck's content file, whatever the build names it.
    const content = entries.filter((e) => /\/Json_[A-Z]+[^/]*\.json$/.test(e.name));
    const contentIn = content.length ? Math.min(...content.map((e) => e.responseEnd)) : null;
    return {
      // The deck tapped before its content file was in (a file no request of
      // the page's brought, the service worker's cache say, counts as in).
      tapBeforeContent: P.tap !== null && contentIn !== null && P.tap < contentIn,
      contentFetches: content.length,
      cardText: P.cardText || '',
      ready: P.shown,
      card: P.cardShown,
      tapToCard: P.cardShown - P.tap,
      csp: P.csp,
      deckTaps: P.deckTaps,
      longest: P.longtasks.reduce((m, [, d]) => Math.max(m, d), 0),
      longtasks: P.longtasks,
      // Each long task named by the step it holds, else the last one before it.
      longWhen: P.longtasks.map(([s, d]) => {
        const marks = Object.entries({...P.at, ready: P.ready, tap: P.tap, card: P.card}).filter(([, t]) => t !== null)
          .sort((a, b) => a[1] - b[1]);
        const held = marks.find(([, t]) => t >= s && t <= s + d);
        const before = marks.filter(([, t]) => t < s).pop();
        return [held ? `with ${held[0]}` : before ? `after ${before[0]}` : 'first', d];
      }),
      ownTask: P.ownTask,
      heapInitial: P.heapInitial,
      heap: P.heap,
      // Where the time to the first paint goes.
      steps: {...P.at, shown: P.shown,
        wasm: Math.max(0, ...entries.filter((e) => /\.wasm$/.test(e.name)).map((e) => e.responseEnd)),
        // The start files, which main waits for; the content file comes on its own.
        data: Math.max(0, ...entries.filter((e) => /\/start\.([a-z]+\.)?[0-9a-f]+\.json$/.test(e.name)).map((e) => e.responseEnd)),
        content: contentIn === null ? NaN : contentIn},
    };
  }).then((r) => ({...r, bytes}));
}

const LOAD = {timeout: TIMEOUT, waitUntil: 'domcontentloaded'};

async function openContext(browser, app, {isolated = false, workers = !isolated} = {}) {
  const context = await browser.newContext({...PHONE, serviceWorkers: workers ? 'allow' : 'block'});
  if (app) await context.addInitScript(pinSeed, SEED);  // the same cards on every run
  await context.addInitScript(probe, {app, notCards: NOT_CARDS, readyInFrame: !!opts.readyInFrame});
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

function check(d, r, target) {
  if (d.errors.length) throw new Error(`${target}: ${d.errors.join('\n')}`);
  if (r.csp.length) throw new Error(`${target}: the policy refused ${r.csp.join(', ')}`);
}

async function coldRun(browser, cond, target) {
  const context = await openContext(browser, target === 'app');
  try {
    const d = await newPage(context, cond);
    const r = await measureLoad(d, {proxy: cond.proxies[target], load: () => d.page.goto(cond.urls[target], LOAD)});
    check(d, r, target);
    return r;
  } finally {
    await context.close();
  }
}

// A context whose first load installs the page's service worker; each call
// reloads it, from that worker's cache. The limit's worker is the bench's.
async function warmPage(browser, cond, target) {
  const context = await openContext(browser, target === 'app');
  const d = await newPage(context, cond);
  const proxy = cond.proxies[target];
  await measureLoad(d, {proxy, load: () => d.page.goto(cond.urls[target], LOAD)});
  if (target === 'limit') await d.run(() => navigator.serviceWorker.register('limit-sw.js').then(() => true));
  await d.until(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, 'the service worker', 60000);
  // The worker's own requests (its install's), as its clock saw them: on a
  // throttled link each takes a round trip at least.
  let swFetches = null;
  try {
    const sw = context.serviceWorkers()[0];
    const list = sw ? await sw.evaluate(() => performance.getEntriesByType('resource').map((e) => [e.name, e.duration])) : [];
    swFetches = {n: list.length, duration: stats(list.map((x) => x[1]))};
  } catch (e) {
    swFetches = {n: 0, error: e.message};
  }
  return {
    swFetches,
    run: async () => {
      // A reload resumes the tab's game; a warm start measures the first screen, so the tab's record goes first.
      await d.page.evaluate(() => sessionStorage.clear());
      const r = await measureLoad(d, {proxy, load: () => d.page.reload(LOAD)});
      check(d, r, target);
      return r;
    },
    close: () => context.close(),
  };
}

// ---- the limit ----

// Takes the app's screens on the way to its first card, at full speed, and
// writes the limit page of them into `dir`.
async function makeLimit(browser, appUrl, dir, {appPolicy, dist}) {
  const context = await openContext(browser, true, {workers: false});
  try {
    const d = await newPage(context, {cpu: 1});
    await d.page.goto(appUrl, LOAD);
    const screens = [];
    // Each screen once its controls have come in and settled.
    const settle = () => d.page.waitForTimeout(1200);
    let from = 0;
    for (let n = 0; n < 8; n++) {
      const i = (await d.until(tappable, {way: WAY, from}, 'a control')) - 1;
      await settle();
      screens.push({...(await d.run(snapshot)), control: WAY[i][0]});
      await d.tap(WAY[i][0]);
      if (i === DECK) break;
      from = i + 1;
      await d.page.waitForTimeout(100);
    }
    await d.until(() => window.__perf.cardShown !== null, null, 'the first card');
    await settle();
    screens.push({...(await d.run(snapshot)), control: null});
    // The style the app's page has, from a file or inline.
    const css = await d.run(() => [...document.styleSheets].map((sheet) => {
      try {
        return [...sheet.cssRules].map((r) => r.cssText).join('\n');
      } catch (e) {
        return '';
      }
    }).join('\n'));
    return {...writeLimit(dir, screens, css, {appPolicy, dist}), screens: screens.map((s) => s.control)};
  } finally {
    await context.close();
  }
}

// ---- at rest ----

// On the roster, the deck page and a first card, once each has settled:
// main-thread busy time and animation-frame callbacks over `seconds`.
async function atRest(browser, urls, seconds) {
  const context = await openContext(browser, true, {workers: false});
  try {
    const d = await newPage(context, {cpu: 1});
    await d.cdp.send('Performance.enable');
    await d.page.goto(urls.app, LOAD);
    const measure = async (screen) => {
      await d.page.waitForTimeout(3000);
      const metric = async () => {
        const {metrics} = await d.cdp.send('Performance.getMetrics');
        const get = (n) => metrics.find((m) => m.name === n).value;
        const page = await d.run(() => [window.__perf.raf, window.__perf.frameCalls]);
        return {task: get('TaskDuration'), raf: page[0], frames: page[1]};
      };
      const m0 = await metric(), t0 = Date.now();
      await d.page.waitForTimeout(seconds * 1000);
      const m1 = await metric(), s = (Date.now() - t0) / 1000;
      return {screen, seconds: s, busy: (m1.task - m0.task) / s, callbacks: (m1.raf - m0.raf) / s, frames: (m1.frames - m0.frames) / s};
    };
    const out = [];
    // The roster: past the alert and the notice, up to the start button.
    for (let from = 0, taps = 0; taps < 6; taps++) {
      const i = (await d.until(tappable, {way: WAY, from}, 'a control')) - 1;
      if (i >= 2) break;
      await d.tap(WAY[i][0]);
      from = i + 1;
      await d.page.waitForTimeout(500);
    }
    out.push(await measure('the roster'));
    await walk(d, {toCard: false});
    out.push(await measure('the deck page'));
    await walk(d, {toCard: true});
    out.push(await measure('a card'));
    if (d.errors.length) throw new Error(d.errors.join('\n'));
    return out;
  } finally {
    await context.close();
  }
}

// ---- the first visit ----

// What a cold visit downloads through the link, headers included: up to the
// first card with no service worker, and in all with it, once it is in
// control and the link has been quiet for 2 s.
async function firstVisit(browser, cond, proxy) {
  let requests = [];
  const visit = async (workers) => {
    const context = await openContext(browser, true, {workers});
    try {
      const d = await newPage(context, {cpu: 1});
      const r = await measureLoad(d, {proxy, load: () => d.page.goto(cond.urls.app, LOAD)});
      // What the page asked for up to the first card, by file, with the
      // body bytes as they came (compressed).
      if (!workers) {
        requests = await d.run(() => [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]
          .map((e) => [new URL(e.name).pathname.replace(/^\//, '') || 'index.html', e.encodedBodySize]));
        return r.bytes;
      }
      await d.until(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, 'the service worker', 60000);
      for (let i = 0; i < 100 && performance.now() - proxy.counted.lastByte < 2000; i++) await d.page.waitForTimeout(200);
      return proxy.counted.down;
    } finally {
      await context.close();
    }
  };
  const card = await visit(false);
  const all = await visit(true);
  return {card, all, requests, encoding: [...proxy.counted.encodings].join(' / ')};
}

// ---- the engine's frames ----

// What the game panel shows, in one look.
function gameState() {
  const shown = (n) => {
    const el = document.querySelector(`#stage [data-object="${n}"]`);
    let a = el ? 1 : 0;
    for (let e = el; e && e.id !== 'stage'; e = e.parentElement) {
      const s = getComputedStyle(e);
      a *= s.visibility === 'hidden' ? 0 : parseFloat(s.opacity);
    }
    return a > 0.5;
  };
  const el = (n) => document.querySelector(`#stage [data-object="${n}"]`);
  const text = (n) => (el(n) ? el(n).textContent : '');
  const s = {bottle: shown('Bottle'), next: shown('NextPlayer'), end: shown('EndGame'), rate: shown('RateMe'),
    turn: el('Bottle').style.transform, title: text('CardTitle')};
  s.sig = JSON.stringify([s.title, text('CardText'), s.bottle, s.next, s.end, s.rate, shown('CardText')]);
  return s;
}

// Idle on the categories page: DOM changes over 2 s, main-thread busy time
// and engine frames over 5 s, then the cost of 300 engine frames; then the
// bottle's spins until 300 frames moved it.
async function engineCost(browser, urls, cpu) {
  const context = await openContext(browser, true, {isolated: true});
  try {
    const d = await newPage(context, {cpu});
    await d.cdp.send('Performance.enable');
    await d.page.goto(urls.app, LOAD);
    await d.until(() => window.__perf && window.__perf.shown !== null, null, 'the first paint');
    if (!(await d.run(() => crossOriginIsolated))) throw new Error('the page is not cross-origin isolated');
    await walk(d, {toCard: false});
    await d.page.waitForTimeout(1000);

    const idleDom = await d.run(() => new Promise((resolve) => {
      let mutations = 0;
      const frames0 = window.__perf.frameCalls;
      const mo = new MutationObserver((list) => {
        mutations += list.length;
      });
      mo.observe(document, {subtree: true, childList: true, attributes: true, characterData: true});
      setTimeout(() => {
        mo.disconnect();
        resolve({mutations, frames: window.__perf.frameCalls - frames0});
      }, 2000);
    }));

    const metric = async () => {
      const {metrics} = await d.cdp.send('Performance.getMetrics');
      const get = (n) => metrics.find((m) => m.name === n).value;
      return {task: get('TaskDuration'), script: get('ScriptDuration'), frames: await d.run(() => window.__perf.frameCalls)};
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
    // Up to 300, or what 10 s bring: a page asleep at rest runs none.
    await d.run(() => new Promise((resolve) => {
      const end = performance.now() + 10000;
      const poll = () => (window.__perf.frames.length >= 300 || performance.now() > end ? resolve() : setTimeout(poll, 50));
      poll();
    }));
    const idle = await record(false);

    // The game: card after card until the bottle has spun over 300 frames.
    const look = () => d.run(gameState);
    // A tap the game ignores (a card still coming in) is tapped again.
    const tapUntil = async (name, fn, arg, what) => {
      await d.run((n) => {
        window.__perf.tapping = n;
      }, name);
      for (let i = 0; i < 8; i++) {
        // The game ignores a tap on a card shown less than 0.35 s ago.
        await d.page.waitForTimeout(tapWait());
        await d.tapObject(name);
        try {
          return await d.until(fn, arg, what, 2000);
        } catch (e) {
          if (!/^Error: waited/.test(e.message)) throw e;
        }
      }
      throw new Error(`no ${what} after 8 taps on ${name}; the game shows ${(await look()).sig}`);
    };
    const changed = `(sig) => (${gameState})().sig !== sig`;
    await tapUntil('Category1Button', `() => (${gameState})().title !== ''`, null, 'first card');
    await d.run(() => {
      window.__perf.recordNext = true;
    });
    let s = await look(), spins = 0;
    const spin = [], sleeps = [];
    // Until the bottle has spun over 300 frames and 20 taps brought a next
    // card, within 3 minutes.
    const deadline = Date.now() + 180000;
    const enough = async () => spin.length >= 300 && (await d.run(() => window.__perf.nextCard.filter((e) => e.on === 'TapArea').length)) >= 20;
    for (let step = 0; !(await enough()) && Date.now() < deadline; step++) {
      if (step > 600) throw new Error('the bottle did not spin over 300 frames in 600 cards');
      // A panel over the card (the next reader, the end, the rating) takes
      // the tap first.
      if (s.bottle && !s.end && !s.rate && !s.next) {
        await record(true);
        await tapUntil('TapArea', `(turn) => (${gameState})().turn !== turn`, s.turn, 'turn of the bottle');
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
        // How soon the page stops asking for frames once the bottle is
        // still: its last callback, looked at 1.5 s later (the first spins).
        if (sleeps.length < 3) {
          sleeps.push(await d.run(() => new Promise((resolve) => {
            const bottle = document.querySelector('#stage [data-object="Bottle"]');
            const turn = bottle.style.transform, still = performance.now() - 700;
            setTimeout(() => {
              const P = window.__perf;
              const moved = bottle.style.transform !== turn;
              resolve(moved || performance.now() - P.rafLast < 200 ? null : Math.max(0, P.rafLast - still));
            }, 1500);
          })));
        }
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
    // Taps on the card that brought the next card: from the tap to its paint.
    const taps = (await d.run(() => window.__perf.nextCard)).filter((e) => e.on === 'TapArea' && e.painted !== null && e.tap !== null);
    return {cpu, idleDom, idleCpu, idle, spin, spins, sleeps, nextCard: taps.map((e) => e.painted - e.tap), nextCardParts: tapParts(taps),
      heapInitial: heap[0], heap: heap[1]};
  } finally {
    await context.close();
  }
}

// 400 ms is 24 display frames at 60 Hz: every tap after the first keeps the
// phase of the one before. With --tap-jitter, any phase.
const tapWait = () => 400 + (opts.tapJitter ? Math.random() * 1000 / 60 : 0);

// Where a tap's time goes (see the probe's look()).
const TAP_PARTS = [['got', 'tap', 'the page gets it'], ['changed', 'got', 'the handler has changed the text'],
  ['frame', 'changed', 'the next frame\'s callbacks'], ['painted', 'frame', 'painted']];
function tapParts(taps) {
  return Object.fromEntries(TAP_PARTS.map(([to, from]) => [to, taps.filter((e) => e[to] !== null && e[from] !== null).map((e) => e[to] - e[from])]));
}

// The same taps and probe on a bare page whose pointerup only sets the text:
// what a tap to a paint costs in this browser before any page work.
const BARE_PAGE = `<!doctype html><meta name="viewport" content="width=device-width">
<div id="stage"><div data-object="TapArea" style="position:fixed;inset:0"><p data-object="CardText">card 0</p></div></div>
<script>
let n = 0;
const area = document.querySelector('[data-object="TapArea"]');
area.addEventListener('pointerdown', (e) => e.preventDefault());
area.addEventListener('pointerup', () => {
  document.querySelector('[data-object="CardText"]').textContent = 'card ' + ++n;
});
</script>`;
async function bareTaps(browser, urls, cpu, count) {
  const context = await openContext(browser, false, {isolated: true});
  try {
    const url = new URL('bare-tap.html', urls.app).href;
    await context.route(url, (r) => r.fulfill({body: BARE_PAGE, contentType: 'text/html', headers: {'cross-origin-opener-policy': 'same-origin',
      'cross-origin-embedder-policy': 'require-corp'}}));
    const d = await newPage(context, {cpu});
    await d.page.goto(url, LOAD);
    await d.run(() => {
      window.__perf.tapping = 'TapArea';
      window.__perf.recordNext = true;
    });
    for (let i = 0; i < count; i++) {
      await d.page.waitForTimeout(tapWait());
      await d.tapObject('TapArea');
      await d.until((k) => window.__perf.nextCard.length > k && window.__perf.nextCard[k].painted !== null, i, 'the text painted', 2000);
    }
    const taps = await d.run(() => window.__perf.nextCard);
    return {cpu, nextCard: stats(taps.map((e) => e.painted - e.tap)), parts: partStats(tapParts(taps))};
  } finally {
    await context.close();
  }
}
const partStats = (parts) => Object.fromEntries(Object.entries(parts).map(([k, v]) => [k, stats(v)]));
const partsText = (parts) => TAP_PARTS.map(([k, , what]) => `${what} +${f1(parts[k].median)}`).join(', ');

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
    sleeps: list.flatMap((x) => x.sleeps), nextCard: stats(list.flatMap((x) => x.nextCard)),
    nextCardParts: partStats(Object.fromEntries(TAP_PARTS.map(([k]) => [k, list.flatMap((x) => x.nextCardParts[k])]))),
    heapInitial: Math.max(...list.map((x) => x.heapInitial)), heap: Math.max(...list.map((x) => x.heap)),
  };
}

function frameStats(frames) {
  const total = stats(frames.map((f) => f[0])), present = stats(frames.map((f) => f[1]));
  return {frames: frames.length, total, present, engine: stats(frames.map((f) => f[0] - f[1]))};
}

// ---- the trace of one throttled cold start ----

async function traceStart(browser, cond, file) {
  const context = await openContext(browser, true);
  try {
    const d = await newPage(context, cond);
    await browser.startTracing(d.page, {path: file, screenshots: false,
      categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel', 'v8', 'v8.execute',
        ...(opts.tracePlain ? [] : ['disabled-by-default-v8.cpu_profiler']), 'blink.user_timing', 'loading']});
    const r = await measureLoad(d, {proxy: cond.proxies.app, load: () => d.page.goto(cond.urls.app, LOAD)});
    await browser.stopTracing();
    return {run: r, tasks: longestTasks(JSON.parse(fs.readFileSync(file, 'utf8')))};
  } finally {
    await context.close();
  }
}

// What the engine's idle frames spend their time on: the sampling profiler
// over 5 s on the categories page, counting only the samples taken inside
// the module's frame entry point.
async function profileIdle(browser, urls) {
  const context = await openContext(browser, true, {isolated: true});
  try {
    const d = await newPage(context, {cpu: 1});
    await d.page.goto(urls.app, LOAD);
    await walk(d, {toCard: false});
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

// ---- report ----

// The runs' long tasks grouped by the step they hold or follow.
function byWhen(runs) {
  const groups = {};
  for (const r of runs) for (const [k, d] of r.longWhen || []) (groups[k] = groups[k] || []).push(d);
  return Object.fromEntries(Object.entries(groups).map(([k, v]) => [k, stats(v)]));
}

// The first paint's way, in the order things happen.
const STEPS = [['scripts', 'scripts run'], ['wasm', 'wasm fetched'], ['data', 'start data fetched'], ['instantiated', 'instantiated'],
  ['main', 'main done'], ['frame', 'first engine frame'], ['shown', 'painted'], ['content', 'content file fetched']];

const f1 = (x) => (Number.isFinite(x) ? x.toFixed(x >= 100 ? 0 : 1) : '–');
const f3 = (x) => (Number.isFinite(x) ? x.toFixed(3) : '–');
const spread = (s) => `${f1(s.median)} (${f1(s.p10)}–${f1(s.p90)})`;
const mib = (b) => (b / 1048576).toFixed(2) + ' MiB';
const kib = (b) => `${(b / 1024).toFixed(1)} KiB`;
const ratio = (a, b) => a.median / b.median;

// The brotli size of the build's wasm: its twin, else compressed here.
function wasmBrotli(dist) {
  const name = fs.readdirSync(dist).find((f) => /^clinko(\.[0-9a-f]+)?\.wasm$/.test(f));
  const file = path.join(dist, name);
  return fs.existsSync(file + '.br') ? fs.statSync(file + '.br').size : zlib.brotliCompressSync(fs.readFileSync(file)).length;
}

async function main() {
  const began = Date.now();
  const dist = opts.dist;
  const top = fs.existsSync(dist) ? fs.readdirSync(dist) : [];
  if (!top.some((f) => /^clinko(\.[0-9a-f]+)?\.wasm$/.test(f))) throw new Error(`no web build in ${dist}: run make web`);
  const limitDir = fs.mkdtempSync(path.join(os.tmpdir(), 'clinko-limit-'));
  NOT_CARDS = waitingTexts(dist);
  const appServer = await serve(dist, 'index.html');
  const browser = await launchBrowser();
  const log = (...a) => console.error(...a);
  const closers = [];
  const result = {date: new Date().toISOString(), chromium: browser.version(), nproc: os.availableParallelism(),
    cpu: os.cpus()[0].model, server: appServer.kind,
    dist: dist.startsWith(ROOT + path.sep) ? path.relative(ROOT, dist) : dist,
    precompressed: fs.readdirSync(dist, {recursive: true}).filter((f) => /\.(br|gz)$/.test(f)).length,
    serviceWorker: top.includes('sw.js'), runs: opts.runs, restSeconds: opts.rest, wasmBrotli: wasmBrotli(dist), loads: {}, engine: [], bareTaps: [], errors: []};
  try {
    // Every condition has its own link to each server, so that its bytes and
    // its bandwidth are its own.
    const direct = `http://127.0.0.1:${appServer.port}/index.html`;
    // The app's policy, as its server sends it, is the limit's too.
    const appPolicy = (await fetch(direct)).headers.get('content-security-policy') || "default-src 'self'; object-src 'none'; base-uri 'none'";
    result.limit = await makeLimit(browser, direct, limitDir, {appPolicy, dist});
    const limitServer = opts.server === 'clinko' ? await serve(limitDir, 'limit.html') : await serveLimit(limitDir, dist, result.limit.policy);
    result.limit.server = limitServer.kind || 'node server';
    log(`the limit: ${result.limit.screens.length} screens, ${result.limit.bytes} bytes (${result.limit.gzip} gzip), served by ${result.limit.server}`);
    closers.push(limitServer);
    for (const cond of CONDITIONS) {
      cond.proxies = {app: await throttlingProxy(appServer.port, cond.network), limit: await throttlingProxy(limitServer.port, cond.network)};
      closers.push(cond.proxies.app, cond.proxies.limit);
      cond.urls = {app: `http://127.0.0.1:${cond.proxies.app.port}/index.html`, limit: `http://127.0.0.1:${cond.proxies.limit.port}/limit.html`};
    }
    const loopback = CONDITIONS[0];

    // A section that fails is reported, and the others still run.
    const section = async (name, fn) => {
      if (!opts.only.has(name)) return;
      try {
        await fn();
      } catch (e) {
        log(`${name} failed: ${e.stack || e}`);
        result.errors.push(`${name}: ${e.message || e}`);
      }
    };
    for (const cond of opts.runs ? CONDITIONS.filter((c) => !opts.loadsOn || opts.loadsOn.includes(c.name)) : []) {
      for (const kind of cond.kinds) await section('loads', async () => {
        const rows = {app: [], limit: []}, retried = [];
        const warm = kind === 'warm' ? {app: await warmPage(browser, cond, 'app'), limit: await warmPage(browser, cond, 'limit')} : null;
        // A run that fails (a timeout on a loaded machine) is run again, twice
        // at most, and the retry is reported.
        const once = async (target) => {
          for (let k = 0; ; k++) {
            try {
              return warm ? await warm[target].run() : await coldRun(browser, cond, target);
            } catch (e) {
              if (k >= 2) throw e;
              retried.push(`${target}: ${e.message.split('\n')[0]}`);
              log(`${cond.name} ${kind}, ${target}: run again after ${e.message.split('\n')[0]}`);
            }
          }
        };
        for (let i = 0; i < opts.runs; i++) {
          for (const target of ['app', 'limit']) rows[target].push(await once(target));
          const a = rows.app[i], l = rows.limit[i];
          log(`${cond.name} ${kind} ${i + 1}/${opts.runs}: app ${f1(a.ready)} ms, card ${f1(a.card)} ms (tap to card ${f1(a.tapToCard)}), ` +
            `longest task ${f1(a.longest)} ms; limit ${f1(l.ready)} ms, card ${f1(l.card)} ms`);
        }
        if (warm) await Promise.all([warm.app.close(), warm.limit.close()]);
        const app = rows.app, lim = rows.limit;
        result.loads[`${cond.name} ${kind}`] = {
          cpu: cond.cpu, throttled: !!cond.network, network: cond.network || null, kind,
          ready: stats(app.map((r) => r.ready)), card: stats(app.map((r) => r.card)), tapToCard: stats(app.map((r) => r.tapToCard)),
          longest: stats(app.map((r) => r.longest)), runsOver50: app.filter((r) => r.longest > 50).length,
          retappedDeck: app.filter((r) => r.deckTaps > 1).length,
          tapBeforeContent: app.filter((r) => r.tapBeforeContent).length,
          contentFetches: Math.max(0, ...app.map((r) => r.contentFetches)),
          swFetches: warm ? warm.app.swFetches : null,
          bytes: stats(app.map((r) => r.bytes)), heapInitial: stats(app.map((r) => r.heapInitial)), heap: stats(app.map((r) => r.heap)),
          limitReady: stats(lim.map((r) => r.ready)), limitCard: stats(lim.map((r) => r.card)), limitBytes: stats(lim.map((r) => r.bytes)),
          limitLongest: stats(lim.map((r) => r.longest)), longWhen: byWhen(app), limitLongWhen: byWhen(lim), ownTask: stats([...app, ...lim].map((r) => r.ownTask)),
          steps: Object.fromEntries(STEPS.map(([k]) => [k, stats(app.map((r) => r.steps[k]))])),
          retried,
          runs: {app, limit: lim},  // every run's figures, for --json
        };
      });
    }
    await section('visit', async () => {
      log('a first visit\'s bytes...');
      // As the browser asks, and in gzip, as the goal counts it.
      const gzip = await throttlingProxy(appServer.port, null, {acceptEncoding: 'gzip'});
      closers.push(gzip);
      result.visit = await firstVisit(browser, {urls: {app: `http://127.0.0.1:${gzip.port}/index.html`}}, gzip);
      result.visitAsAsked = await firstVisit(browser, loopback, loopback.proxies.app);
    });
    await section('rest', async () => {
      log(`at rest, ${opts.rest} s a screen...`);
      result.rest = await atRest(browser, loopback.urls, opts.rest);
    });
    // Three sessions at full speed, where the target applies: one page's
    // median moves by some 10% from one session to the next.
    await section('engine', async () => {
      for (const [cpu, sessions] of [[1, opts.sessions], [4, 1]]) {
        const list = [];
        for (let i = 0; i < sessions; i++) {
          log(`engine frames, ${cpu}x CPU, session ${i + 1}/${sessions}...`);
          list.push(await engineCost(browser, loopback.urls, cpu));
        }
        result.engine.push(mergeSessions(list));
      }
      for (const cpu of [1, 4]) {
        log(`a bare page's taps, ${cpu}x CPU...`);
        result.bareTaps.push(await bareTaps(browser, loopback.urls, cpu, 60));
      }
    });
    if (opts.trace) {
      log(`tracing a throttled cold start into ${opts.trace}...`);
      const cond = CONDITIONS.find((c) => c.name === opts.traceOn) || CONDITIONS[1];
      result.trace = await traceStart(browser, cond, opts.trace);
      result.trace.on = cond.name;
      result.trace.idle = await profileIdle(browser, loopback.urls);
    }
  } finally {
    await browser.close();
    for (const c of closers) await c.close();
    await appServer.close();
    if (opts.keepLimit) log(`the limit page is kept in ${limitDir}`);
    else fs.rmSync(limitDir, {recursive: true, force: true});
  }
  result.minutes = (Date.now() - began) / 60000;
  result.goals = goals(result);
  if (opts.json) {
    fs.mkdirSync(path.dirname(opts.json), {recursive: true});
    fs.writeFileSync(opts.json, JSON.stringify(result, null, 2) + '\n');
  }
  report(result);
}

const pct = (x, digits = 0) => `${(x * 100).toFixed(digits)}%`;

function report(r) {
  const out = [];
  out.push(`Chromium ${r.chromium}, ${r.nproc} CPUs (${r.cpu}); ${r.dist} served by ${r.server} ` +
    `(${r.precompressed} precompressed files, ${r.serviceWorker ? 'a' : 'no'} service worker); ${r.runs} runs each; ` +
    `${r.minutes.toFixed(1)} minutes in all.`);
  out.push(`The limit: one file of ${r.limit.screens.length} screens, ${kib(r.limit.gzip)} gzip, served by ${r.limit.server} ` +
    `with the app's policy and the hashes of its style and script.`);
  out.push('');
  const loads = Object.entries(r.loads);
  if (loads.length) {
    out.push('Times in ms from navigation start: median (p10–p90); the limit measured in the same runs, alternated.');
    out.push('');
    out.push('| Load | First usable paint | Limit | Ratio | First card | Limit | Ratio | Tap on the deck to its card | ' +
      'Deck tapped before its content | Longest task (max); the limit\'s max | Runs with a task > 50 ms | On the link to the card (page and worker) |');
    out.push('|---|---|---|---|---|---|---|---|---|---|---|---|');
    for (const [name, l] of loads) {
      out.push(`| ${name} | ${spread(l.ready)} | ${spread(l.limitReady)} | ${ratio(l.ready, l.limitReady).toFixed(2)}× | ` +
        `${spread(l.card)} | ${spread(l.limitCard)} | ${ratio(l.card, l.limitCard).toFixed(2)}× | ${spread(l.tapToCard)} | ` +
        `${l.tapBeforeContent} of ${l.ready.n} | ${f1(l.longest.median)} (${f1(l.longest.max)}); limit ${f1(l.limitLongest.max)} | ` +
        `${l.runsOver50} of ${l.longest.n} | ${kib(l.bytes.median)} |`);
    }
    out.push('');
    for (const [name, l] of loads) {
      if (l.retried.length) out.push(`${name}: ${l.retried.length} runs failed and were run again (${[...new Set(l.retried)].join('; ')}).`);
      if (l.contentFetches > 1) out.push(`${name}: the content file was fetched ${l.contentFetches} times in a run.`);
      if (l.swFetches && l.throttled) {
        const w = l.swFetches;
        out.push(`${name}: the service worker's own ${w.n} requests took ${w.n ? `${f1(w.duration.min)}–${f1(w.duration.max)} ms ` +
          `(median ${f1(w.duration.median)})` : 'nothing to see'}${w.error ? ` (${w.error})` : ''}: on the throttled link, as the page's are.`);
      }
    }
    // What the link alone allows on a cold load: the page takes one round
    // trip, and whatever the page then asks for takes a second, the bytes
    // sharing the link's bandwidth. No page that fetches its code and content
    // after its HTML can show a card sooner.
    for (const [name, l] of loads) {
      if (!l.network || l.kind !== 'cold') continue;
      const n = l.network;
      const app = 2 * n.latency + (l.bytes.median / n.down) * 1000;
      const lim = n.latency + (l.limitBytes.median / n.down) * 1000;
      out.push(`${name}: the link alone puts the app's first card no sooner than ${f1(app)} ms (two round trips of ` +
        `${f1(n.latency)} ms and ${kib(l.bytes.median)} at ${(n.down / 1000).toFixed(0)} kB/s), the limit's no sooner than ` +
        `${f1(lim)} ms (one round trip and ${kib(l.limitBytes.median)}); ${GOALS.cardThrottled}× the limit's measured card is ` +
        `${f1(GOALS.cardThrottled * l.limitCard.median)} ms.`);
    }
    for (const [name, l] of loads) {
      const list = (w) => Object.entries(w || {}).map(([k, v]) => `${k} ${v.n} (${f1(v.median)}, max ${f1(v.max)})`).join(', ');
      if (l.longWhen && Object.keys(l.longWhen).length) {
        out.push(`${name}, tasks > 50 ms by the step they hold or follow (count, median, max): ${list(l.longWhen)}; ` +
          `the limit: ${list(l.limitLongWhen) || 'none'}.`);
      }
    }
    const own = loads.filter(([, l]) => l.ownTask.max > 50);
    if (own.length) {
      out.push(`Left out of the long tasks: the task that runs the bench's own script in the page, ` +
        `${own.map(([name, l]) => `up to ${f1(l.ownTask.max)} ms in ${name}`).join(', ')}.`);
    }
    out.push('');
    out.push('Where the app\'s first paint goes (median ms from navigation start):');
    out.push('');
    out.push(`| Load | ${STEPS.map(([, t]) => t).join(' | ')} |`);
    out.push(`|---|${STEPS.map(() => '---|').join('')}`);
    for (const [name, l] of loads) out.push(`| ${name} | ${STEPS.map(([k]) => f1(l.steps[k].median)).join(' | ')} |`);
    out.push('');
  }
  for (const v of [r.visit, r.visitAsAsked].filter(Boolean)) {
    out.push(`A first visit, loopback, taking ${v.encoding}: ${kib(v.card)} up to the first card with no service worker, ` +
      `${kib(v.all)} in all with the service worker's install (bytes on the wire, headers included).`);
    out.push(`  its ${v.requests.length} requests up to the first card (body bytes): ` +
      v.requests.map(([f, n]) => `${f} ${n}`).join(', '));
  }
  if (r.rest) {
    out.push('');
    out.push(`At rest, 1× CPU, over ${r.restSeconds} s a screen:`);
    out.push('');
    out.push('| Screen | Main thread busy (ms/s) | Animation-frame callbacks/s | Engine frames/s |');
    out.push('|---|---|---|---|');
    for (const s of r.rest) out.push(`| ${s.screen} | ${(s.busy * 1000).toFixed(2)} (${pct(s.busy, 2)}) | ${s.callbacks.toFixed(1)} | ${f1(s.frames)} |`);
  }
  if (r.engine.length) {
    out.push('');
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
      out.push(`${e.cpu}× CPU: tap on a card to the next card painted ${spread(e.nextCard)} ms (${e.nextCard.n} taps); ` +
        `last frame callback after the bottle stopped: ${sleepsText(e.sleeps)}.`);
      out.push(`${e.cpu}× CPU, the tap's medians (ms): ${partsText(e.nextCardParts)}.`);
      const bare = (r.bareTaps || []).find((b) => b.cpu === e.cpu);
      if (bare) {
        out.push(`${e.cpu}× CPU, a bare page whose pointerup only sets the text, tapped the same way: ${spread(bare.nextCard)} ms ` +
          `(${bare.nextCard.n} taps; ${partsText(bare.parts)}).`);
      }
      out.push(`Idle, ${e.cpu}× CPU: ${e.idleDom.mutations} DOM mutations over ${e.idleDom.seconds} s (${e.idleDom.frames} engine frames); ` +
        `main thread busy ${pct(e.idleCpu.busy)} (script ${pct(e.idleCpu.script)}), ${e.idleCpu.fps.toFixed(1)} engine frames/s.`);
    }
    out.push(`WebAssembly memory: ${mib(heapOf(r, 'heapInitial'))} when instantiated, ${mib(heapOf(r, 'heap'))} after the bottle's spins.`);
  }
  out.push(`wasm ${kib(r.wasmBrotli)} brotli.`);
  out.push('');
  out.push('The goals:');
  out.push('');
  for (const g of goals(r)) out.push(`- ${g.met === null ? 'not measured' : g.met ? 'met' : 'NOT MET'}: ${g.what}`);
  if (r.errors.length) {
    out.push('');
    out.push('Sections that failed (their figures are missing):');
    for (const e of r.errors) out.push(`- ${e}`);
  }
  if (r.trace) {
    const fns = (list) => list.map((x) => `${x.fn} ${pct(x.share)}`).join(', ');
    out.push('');
    out.push(`Longest main-thread tasks of a traced cold start, ${r.trace.on} (first card at ${f1(r.trace.run.card)} ms):`);
    for (const t of r.trace.tasks) {
      out.push(`- ${f1(t.ms)} ms at ${f1(t.at)} ms: ${t.children.map((c) => `${c.name}${c.what ? ' ' + path.basename(String(c.what)) : ''} ${f1(c.ms)}`).join(', ')}`);
      out.push(`  self: ${fns(t.self)}`);
      out.push(`  on the stack: ${fns(t.total)}`);
    }
    if (r.trace.idle) {
      out.push(`Idle engine frames, ${r.trace.idle.samples} samples inside the frame entry point:`);
      out.push(`  self: ${fns(r.trace.idle.self)}`);
      out.push(`  on the stack: ${fns(r.trace.idle.total)}`);
    }
  }
  console.log(out.join('\n'));
}

const sleepsText = (sleeps) => sleeps.map((x) => (x === null ? 'never' : `${f1(x)} ms`)).join(', ') || 'no spin';
const heapOf = (r, k) => Math.max(...r.engine.map((e) => e[k]));

// Each goal with its figure and whether it is met (null: not measured in
// this run).
function goals(r) {
  const list = [];
  const add = (what, met) => list.push({what, met});
  const loads = Object.values(r.loads);
  const load = (cpu, throttled, kind) => loads.find((l) => l.cpu === cpu && l.throttled === throttled && l.kind === kind);
  const cold1 = load(1, false, 'cold'), cold4 = load(4, true, 'cold');
  const cold6 = [[load(6, false, 'cold'), 'on loopback'], [load(6, true, 'cold'), 'at Slow 4G']].filter(([l]) => l);
  const vs = (l, a, b, limit, what) => {
    if (!l) return add(`${what} ≤ ${limit}× the limit: not measured`, null);
    const x = ratio(l[a], l[b]);
    add(`${what} ≤ ${limit}× the limit: ${x.toFixed(2)}× (${f1(l[a].median)} against ${f1(l[b].median)} ms)`, x <= limit);
  };
  vs(cold4, 'ready', 'limitReady', GOALS.readyThrottled, 'first usable paint at 4×/Slow 4G cold');
  vs(cold1, 'ready', 'limitReady', GOALS.readyLoopback, 'first usable paint on loopback cold');
  vs(cold4, 'card', 'limitCard', GOALS.cardThrottled, 'first card at 4×/Slow 4G cold');
  if (r.visit) {
    add(`a first visit ≤ ${kib(GOALS.visitBytes)} in all (gzip): ${kib(r.visit.all)}`, r.visit.all <= GOALS.visitBytes);
    add(`the first card's share ≤ ${kib(GOALS.cardBytes)}: ${kib(r.visit.card)}`, r.visit.card <= GOALS.cardBytes);
  } else {
    add('a first visit\'s bytes: not measured', null);
  }
  for (const s of r.rest || []) {
    add(`at rest on ${s.screen}: 0 animation-frame callbacks and ≤ ${pct(GOALS.restBusy, 1)} main thread over ${f1(s.seconds)} s: ` +
      `${s.callbacks.toFixed(2)}/s, ${pct(s.busy, 3)}`, s.callbacks <= GOALS.restCallbacks && s.busy <= GOALS.restBusy);
  }
  if (!r.rest) add('at rest: not measured', null);
  const engine1 = r.engine.find((e) => e.cpu === 1);
  if (engine1) {
    const sleeps = engine1.sleeps;
    add(`back to rest within ${GOALS.sleepAfterSpin} ms after the bottle stops: ${sleepsText(sleeps)}`,
      sleeps.length ? sleeps.every((x) => x !== null && x <= GOALS.sleepAfterSpin) : null);
    add(`tap to next card painted ≤ ${GOALS.nextCard} ms median at 1×: ${f1(engine1.nextCard.median)} ms (${engine1.nextCard.n} taps)`,
      engine1.nextCard.n ? engine1.nextCard.median <= GOALS.nextCard : null);
  } else {
    add('after the bottle, and tap to next card: not measured', null);
  }
  for (const [l, where] of cold6) {
    add(`no task over ${GOALS.longTask} ms in ${l.longest.n} cold runs at 6× ${where}, the deck tapped as early as possible ` +
      `(before its content in ${l.tapBeforeContent}): ${l.runsOver50} runs over, longest ${f1(l.longest.max)} ms`, l.runsOver50 === 0);
  }
  if (!cold6.length) {
    add('no task over 50 ms at 6×: not measured', null);
  }
  add(`wasm ≤ ${kib(GOALS.wasmBrotli)} brotli: ${kib(r.wasmBrotli)}`, r.wasmBrotli <= GOALS.wasmBrotli);
  if (engine1) {
    add(`engine < 0.5 ms per frame, idle (median, 1×): ${engine1.idle.frames ? `${f3(engine1.idle.total.median)} ms` : 'no frame at rest'}`,
      engine1.idle.frames ? engine1.idle.total.median < GOALS.engineFrame : true);
    add(`engine < 0.5 ms per frame, bottle spinning (median, 1×): ${f3(engine1.spin.total.median)} ms`,
      engine1.spin.frames ? engine1.spin.total.median < GOALS.engineFrame : null);
    add('no DOM change on an idle frame', r.engine.every((e) => e.idleDom.mutations === GOALS.idleMutations));
    add(`initial wasm memory ≤ 4 MiB: ${mib(heapOf(r, 'heapInitial'))}`, heapOf(r, 'heapInitial') <= GOALS.initialMemory);
  }
  return list;
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
