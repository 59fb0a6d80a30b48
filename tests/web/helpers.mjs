// Shared set-up of the browser tests: a static server over build/web/dist,
// the system's Chromium driven by playwright-core, and pages that record
// every script error so that each test can check there was none.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import {after, before, test as nodeTest} from 'node:test';
import {fileURLToPath} from 'node:url';

import {chromium} from 'playwright-core';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const DIST = path.join(ROOT, 'build/web/dist');
const CLINKO = path.join(ROOT, 'build/native/clinko');
const DEMO_SCENE = path.join(ROOT, 'tests/fixtures/demo_scene.json');

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.webmanifest': 'application/manifest+json',
};

// The page's decks of a language ('Json_ENG') answered with `decks`, one
// file each, as the build writes them; a deck beyond the list is not found.
// The context's route, so that a deck the service worker fetches for the
// page, once it is in control, comes from the same list.
export function routeDecks(page, file, decks) {
  return page.context().route(new RegExp(`/data/${file}_([0-9]+)\\.json$`), (r) => {
    const deck = decks[Number(/_([0-9]+)\.json$/.exec(r.request().url())[1]) - 1];
    return deck ? r.fulfill({contentType: 'application/json', body: JSON.stringify(deck)}) : r.fulfill({status: 404});
  });
}

// The module's file in a build: its name carries a hash of its content.
export function wasmName(dir = DIST) {
  const name = fs.existsSync(dir) && fs.readdirSync(dir).find((f) => /^clinko\.[0-9a-f]{8,}\.wasm$/.test(f));
  return name || null;
}

// The engine's seed, so that a game can be played again card for card: an
// init script (page.addInitScript(pinSeed, seed)), run before the page's own.
export function pinSeed(seed) {
  const real = crypto.getRandomValues.bind(crypto);
  crypto.getRandomValues = (a) => {
    if (a instanceof Uint32Array && a.length === 1) {
      a[0] = seed;
      return a;
    }
    return real(a);
  };
}

// node:test's test with a time limit, so that a test that waits on
// something that never comes fails instead of holding up the run. A test
// that takes longer by design gives its own ({timeout: ms}).
export const TEST_TIMEOUT = 120000;
export function test(name, options, fn) {
  if (typeof options === 'function') [options, fn] = [{}, options];
  return nodeTest(name, {timeout: TEST_TIMEOUT, ...options}, fn);
}

// A port nothing listens on, for a server of our own.
export function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.unref();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const {port} = s.address();
      s.close(() => resolve(port));
    });
  });
}

// Whether `url` answers 200 within `timeoutMs`.
export async function answers(url, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    try {
      const r = await fetch(url);
      if (r.ok) return true;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  return false;
}

// The project's own server, when it is built and serves the folder. It says
// so once it listens: only then is the port known to be its own (another
// test file's server may have taken the port between its choice and our
// bind), and a few ports are tried.
async function startClinkoServe(dir) {
  if (!fs.existsSync(CLINKO)) return null;
  for (let attempt = 0; attempt < 3; attempt++) {
    const port = await freePort();
    const child = spawn(CLINKO, ['serve', '--port', String(port), '--dir', dir], {stdio: ['ignore', 'pipe', 'pipe']});
    let exited = false;
    const listening = new Promise((resolve) => {
      let out = '';
      child.stdout.on('data', (d) => {
        out += d;
        if (out.includes('is served at')) resolve(true);
      });
      child.on('exit', () => {
        exited = true;
        resolve(false);
      });
      setTimeout(() => resolve(false), 3000).unref();
    });
    child.stderr.resume();
    const stop = () => new Promise((r) => (exited ? r() : (child.once('exit', r), child.kill())));
    if (!(await listening)) {
      await stop();
      if (exited) continue;  // the port was taken: another one
      return null;
    }
    child.stdout.resume();
    const url = `http://127.0.0.1:${port}/`;
    if (await answers(url + 'index.html', 3000)) {
      const wasm = await fetch(url + wasmName(dir));
      const type = wasm.headers.get('content-type') || '';
      await wasm.arrayBuffer();
      if (wasm.ok && type.startsWith('application/wasm')) return {url, kind: 'clinko serve', close: stop};
    }
    await stop();
    return null;
  }
  return null;
}

// A small static server of our own.
async function startNodeServer(dir) {
  const root = dir;
  const server = http.createServer((req, res) => {
    let file;
    try {
      const u = new URL(req.url, 'http://localhost');
      file = path.normalize(path.join(root, decodeURIComponent(u.pathname)));
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    if (file.endsWith(path.sep) || file === root) file = path.join(file, 'index.html');
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found');
        return;
      }
      const type = CONTENT_TYPES[path.extname(file)] || 'application/octet-stream';
      res.writeHead(200, {'Content-Type': type, 'Cache-Control': 'no-cache'}).end(body);
    });
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const {port} = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    kind: 'node',
    close: () => new Promise((r) => {
      server.closeAllConnections();
      server.close(() => r());
    }),
  };
}

// A server over the web build, or over a copy of it in `dir`.
export async function startServer(dir = DIST) {
  if (!wasmName(dir)) {
    throw new Error(`no web build in ${dir}: run make web`);
  }
  return (await startClinkoServe(dir)) || startNodeServer(dir);
}

export function launchBrowser() {
  // The system's Chromium only: tests never download a browser.
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

// A server and a browser for the whole test file. The returned object is
// filled in before the first test runs.
export function webSuite() {
  const suite = {server: null, browser: null};
  before(async () => {
    suite.server = await startServer();
    suite.browser = await launchBrowser();
  }, {timeout: 60000});
  after(async () => {
    if (suite.browser) await suite.browser.close();
    if (suite.server) await suite.server.close();
  }, {timeout: 60000});
  return suite;
}

// Opens the app in a fresh context (with `clock`, on the test's clock: see
// installClock). `query` is the address's query string
// ("scene=demo_scene&lang=fr"); `init` runs in the page before its scripts;
// or [script, argument]; `route` may intercept requests before the page loads;
// `device` adds context options (hasTouch, isMobile, deviceScaleFactor).
// Resolves once the scene is drawn or the page shows a message; with
// `wait` false, at the page's load event, or at `waitUntil` ('commit': once
// it starts arriving, as a held-back script would delay the load event).
export async function openApp(suite, {query = 'scene=demo_scene', viewport = {width: 360, height: 640}, locale = 'en-US',
  userAgent, device = {}, init, route, wait = true, waitUntil = 'load', clock = false} = {}) {
  const context = await suite.browser.newContext({viewport, locale, userAgent, ...device});
  const page = await context.newPage();
  if (clock) await installClock(page);
  const errors = [];
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console error: ${m.text()}`);
  });
  if (init) await (Array.isArray(init) ? page.addInitScript(init[0], init[1]) : page.addInitScript(init));
  // The demonstration scene is the tests' own: the build does not ship it.
  if (/(^|&)scene=demo_scene(&|$)/.test(query)) {
    await context.route(/\/data\/demo_scene\.json$/, (r) => r.fulfill({path: DEMO_SCENE, contentType: 'application/json'}));
  }
  if (route) await route(page);
  await page.goto(suite.server.url + 'index.html' + (query ? '?' + query : ''), {waitUntil});
  if (wait) await waitForStart(page);
  return {page, context, errors, close: () => context.close()};
}

// Opens the app, hands it to `fn`, checks that no script error came, and
// closes it whatever happened: withApp(suite, [options,] async (app) => ...).
export async function withApp(suite, options, fn) {
  if (typeof options === 'function') [options, fn] = [{}, options];
  const app = await openApp(suite, options);
  try {
    await fn(app);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
}

export async function waitForStart(page) {
  // The engine's own frames: the page may have painted its first screen before.
  await page.waitForFunction(() => (window.clinkoBridge && window.clinkoBridge.view().frames > 0 &&
    document.querySelector('#stage [data-object]')) || document.querySelector('.fatal'));
  // One more frame, so that the first engine frame's work is all on the page.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

export function fatalText(page) {
  return page.evaluate(() => {
    const f = document.querySelector('.fatal');
    return f ? f.textContent : null;
  });
}

// The element drawing the scene object `name`.
export function object(page, name) {
  return page.locator(`#stage [data-object="${name}"]`);
}

// Clicks the centre of an object as the player sees it (rotation and scale
// included), with the mouse, or with a finger on a touch context. `nth`
// picks among objects of the same name.
export async function tap(page, name, {touch = false, nth = 0} = {}) {
  const box = await object(page, name).nth(nth).boundingBox();
  if (!box) throw new Error(`no object ${name} on the page`);
  const x = box.x + box.width / 2, y = box.y + box.height / 2;
  await (touch ? page.touchscreen.tap(x, y) : page.mouse.click(x, y));
}

// A finger dragged from one viewport point to another, a few moves a frame.
export async function swipe(page, [x0, y0], [x1, y1], steps = 8) {
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: x0, y: y0}]});
    for (let i = 1; i <= steps; i++) {
      const k = i / steps;
      await nextFrames(page, 1);
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [{x: x0 + (x1 - x0) * k, y: y0 + (y1 - y0) * k}]});
    }
    await nextFrames(page, 2);
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  } finally {
    await cdp.detach();
  }
}

// What the player sees of an element of the stage, 0 to 1: its opacity
// times its ancestors' (hidden panels stay in the page at opacity 0). It
// runs in the page: pass it to evaluate, or write it into page code as
// `(${opacityOf})(el)`.
export function opacityOf(el) {
  let a = 1;
  for (let e = el; e && e.id !== 'stage'; e = e.parentElement) {
    const s = getComputedStyle(e);
    if (s.visibility === 'hidden' || s.display === 'none') return 0;
    a *= parseFloat(s.opacity);
  }
  return a;
}

export function shownOpacity(page, name, nth = 0) {
  return object(page, name).nth(nth).evaluate(opacityOf);
}

// Until roster row `row` (from 0) shows `name`: the row follows its field
// frame by frame.
export function rowShows(page, row, name) {
  return page.waitForFunction(([i, n]) => document.querySelectorAll('#stage [data-object="NameText"]')[i]?.textContent === n,
    [row, name]);
}

export function keyboardFocused(page) {
  return page.evaluate(() => document.activeElement && document.activeElement.id === 'keyboard');
}

export function bridgeView(page) {
  return page.evaluate(() => window.clinkoBridge.view());
}

export function nextFrames(page, n = 2) {
  return page.evaluate((count) => new Promise((resolve) => {
    const step = (k) => (k === 0 ? resolve() : requestAnimationFrame(() => step(k - 1)));
    step(count);
  }), n);
}

// A tap on a card sooner than this after it showed is taken for a double
// tap and ignored: a player has read it by then.
export const READ_MS = 360;
// With the page on the test's clock, the clock is run past the guard;
// without a page, or off the clock, it is slept.
export const readPause = (page) => (page && clocked.has(page) ? advance(page, READ_MS) :
  new Promise((r) => setTimeout(r, READ_MS)));

// Leaves a running game as a player does: the leave control, then "Leave"
// on the question it asks.
export async function leaveGame(page) {
  await tap(page, 'LeaveButton', {touch: true});
  // Polled from here: the page's policy refuses a string predicate.
  const look = `(() => {
    const el = document.querySelector('#stage [data-object="LeaveGameButton"]');
    return !!el && (${opacityOf})(el) === 1;
  })()`;
  const end = Date.now() + 3000;
  while (!(await page.evaluate(look))) {
    if (Date.now() > end) throw new Error('the question before leaving did not show');
    await new Promise((r) => setTimeout(r, 15));
  }
  await tap(page, 'LeaveGameButton', {touch: true});
}

// ---- The test's clock ----
// The page's time (performance.now, Date, timers, animation frames) is
// playwright's fake clock, installed before the page's scripts run. It flows
// with real time as ever, so every wait for a state works unchanged; the
// test runs it ahead where a player would wait: the card's read guard, a
// bottle's spin, a prompt that comes after minutes. Run ahead, every timer
// and animation frame due meanwhile fires in order, 16 ms apart, so the
// engine sees the same frames as in real time, only sooner and without the
// stalls of a loaded machine. The clock is the context's: one page a context.
const clocked = new WeakSet();

export async function installClock(page) {
  await page.clock.install();
  await page.addInitScript(idleWithTime);
  clocked.add(page);
}

// The fake clock's idle callbacks say no time remains, so a page that does
// idle work a piece at a time falls behind; an idle page has 50 ms.
function idleWithTime() {
  const request = window.requestIdleCallback;
  window.requestIdleCallback = (fn, options) => request((d) => {
    const end = performance.now() + 50;
    fn({didTimeout: d.didTimeout, timeRemaining: () => Math.max(0, end - performance.now())});
  }, options);
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Runs the page's clock `ms` ahead, firing what falls due on the way.
export function advance(page, ms) {
  return page.clock.runFor(ms);
}

// A tap on the card once it has been read: the clock past the read guard,
// then the tap (the whole card by default, with a finger).
export async function tapCard(page, name = 'TapArea', options = {touch: true}) {
  await readPause(page);
  await tap(page, name, options);
}

// Runs the clock `stepMs` at a time until `look()` (a test-side function
// returning something comparable with ===) has not changed for `stillMs`
// of the page's time; its last value. Fails after `maxMs` of page time.
export async function runUntilStill(page, look, {stillMs = 700, stepMs = 50, maxMs = 15000, what = 'the page to come to rest'} = {}) {
  let last = await look(), still = 0;
  for (let t = 0; still < stillMs; t += stepMs) {
    if (t >= maxMs) throw new Error(`waited ${maxMs} ms of the page's time for ${what}`);
    await advance(page, stepMs);
    const now = await look();
    if (now === last) still += stepMs;
    else [last, still] = [now, 0];
  }
  return last;
}

// Runs the clock `stepMs` at a time until `ok()` (a test-side function)
// holds; fails after `maxMs` of page time.
export async function runUntil(page, ok, {stepMs = 50, maxMs = 15000, what = 'the state'} = {}) {
  for (let t = 0; !(await ok()); t += stepMs) {
    if (t >= maxMs) throw new Error(`waited ${maxMs} ms of the page's time for ${what}`);
    await advance(page, stepMs);
  }
}

// A card's text as the table sees it: without the tag group at its end.
export const shownText = (t) => t.replace(/[\s\u00a0\u202f]*\{[^{}]*\}\s*$/, '');

// ---- The launch ----
// Past what a launch asks, as a player answers it, each step once the page
// shows it: the launch alert when this tab shows it (once a tab), then the
// privacy notice when the scene still has it (until it is answered): it
// shows only once the alert is closed. The notice is answered with the
// scene button `answer`; with `answer` null it is left open, once it shows.
// With `touch`, a finger taps; else the mouse.
export async function passLaunch(page, {answer = 'AcceptButton', touch = false} = {}) {
  await waitForStart(page);
  const dialog = page.locator('[role="dialog"]');
  if (await dialog.count()) {
    const ok = dialog.locator('button');
    await (touch ? ok.tap() : ok.click());
    await dialog.waitFor({state: 'detached'});
  }
  if (!(await object(page, 'PrivacyNotice').count())) return;
  // As opacityOf sees it, written out: the page's policy refuses a string predicate.
  const noticeIs = (shown) => page.waitForFunction((want) => {
    const el = document.querySelector('#stage [data-object="PrivacyNotice"]');
    let a = el ? 1 : 0;
    for (let e = el; e && e.id !== 'stage'; e = e.parentElement) {
      const s = getComputedStyle(e);
      a *= s.visibility === 'hidden' || s.display === 'none' ? 0 : parseFloat(s.opacity);
    }
    return want ? a === 1 : a === 0;
  }, shown);
  await noticeIs(true);
  if (answer === null) return;
  await tap(page, answer, {touch});
  await noticeIs(false);
}
