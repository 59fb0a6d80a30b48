// Driving a measured page through CDP, and the runs built on it: a load
// to the first usable paint and the first card (cold and warm), the
// screens at rest, a first visit's bytes and the trace
// of one throttled start.
import fs from 'node:fs';
import path from 'node:path';

import {pinSeed} from '../tests/web/helpers.mjs';
import {NOT_CARDS, PHONE, SEED, TIMEOUT, opts} from './web_options.mjs';
import {probe} from './web_probe.mjs';
import {stats} from './web_stats.mjs';
import {longestTasks} from './web_trace.mjs';

// ---- driving a page ----

// The page is driven through its own CDP session only: a Playwright locator
// would inject Playwright's selector engine into the page, and under the CPU
// slowdown compiling it is a long task of its own, which the long task
// observer cannot tell from the app's.
export async function newPage(context, cond) {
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
export function shownIn(name) {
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
export async function walk(d, {toCard}) {
  const waited = (e) => {
    if (!/^Error: waited/.test(e.message)) throw e;
  };
  let from = 0;
  for (let taps = 0; taps < 12; taps++) {
    const i = (await d.until(tappable, {way: WAY, from}, `a control from ${WAY[from][0]}`)) - 1;
    if (i === DECK && !toCard) return;
    // At any moment of the display's frame, as a finger's tap comes.
    await new Promise((r) => setTimeout(r, Math.random() * 1000 / 60));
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

export const LOAD = {timeout: TIMEOUT, waitUntil: 'domcontentloaded'};

export async function openContext(browser, app, {isolated = false, workers = !isolated} = {}) {
  const context = await browser.newContext({...PHONE, serviceWorkers: workers ? 'allow' : 'block'});
  if (app) await context.addInitScript(pinSeed, SEED);  // the same cards on every run
  await context.addInitScript(probe, {app, notCards: NOT_CARDS});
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

export async function coldRun(browser, cond, target) {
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
export async function warmPage(browser, cond, target) {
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

// ---- at rest ----

// On the roster, the deck page and a first card, once each has settled:
// main-thread busy time and animation-frame callbacks over `seconds`.
export async function atRest(browser, urls, seconds) {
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
export async function firstVisit(browser, cond, proxy) {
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


// ---- the trace of one throttled cold start ----

export async function traceStart(browser, cond, file) {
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
