// The web app's speed and its sleep in headless Chromium, each held to a
// limit measured in the same run: a minimal single-file page written apart
// from the app (bench/web_single.mjs: its own small style and script, the
// first deck inlined, the app's data-object names so one driver walks both).
//
// - Loads, the app and the limit alternated: the first usable paint (the
//   launch alert's OK opaque and the topmost thing under a finger, looked
//   for in every frame) and the first card, tapping each control as soon as
//   it can be tapped, at a random phase of the display's frame; cold (a new
//   browser context) and warm (a reload, both pages under a service worker
//   of their own); on loopback at 1× CPU, on a phone at 4× with a slow 4G
//   link, and at 6× on loopback and on the slow link. The link is a
//   throttling proxy (bench/web_proxy.mjs) that charges a round trip for
//   each new connection, so the service worker's install shares it with the
//   page, and it counts what a visit downloads. The limit is served by the
//   same server as the app, with its policy.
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
// This file serves the builds and runs the sections; the rest is by role:
// web_options.mjs (options, conditions, goals), web_probe.mjs (what runs in
// the page), web_loads.mjs (driving a page: loads, at rest, a first visit),
// web_engine.mjs (the engine's frames and taps), web_report.mjs and
// web_stats.mjs (figures and goals), web_proxy.mjs (the throttled link),
// web_single.mjs and web_limit.mjs (the limit page and its serving),
// web_trace.mjs (a trace's longest tasks).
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
//   --trace-on NAME   the load --trace records (default "4×/Slow 4G"; an x
//                     stands for ×, e.g. "6x loopback")
//   --clinko BIN      the `clinko` that serves it (default build/release/clinko,
//                     else build/native/clinko)
//   --server node     a plain node server instead of `clinko serve`
//   --only LIST       some of the sections: loads, visit, rest, engine
//   --keep-limit      keeps the limit page's folder and prints where it is
//   --tap-locked      waits 400 ms between the engine section's taps (24
//                     frames at 60 Hz, the same phase each time) rather than
//                     400 ms plus up to a frame, a finger's random phase
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import {answers, freePort, launchBrowser} from '../tests/web/helpers.mjs';
import {CONDITIONS, NOT_CARDS, ROOT, opts, waitingTexts} from './web_options.mjs';
import {atRest, coldRun, firstVisit, traceStart, warmPage} from './web_loads.mjs';
import {bareTaps, engineCost, mergeSessions, profileIdle} from './web_engine.mjs';
import {serveLimit} from './web_limit.mjs';
import {writeSingle} from './web_single.mjs';
import {throttlingProxy} from './web_proxy.mjs';
import {STEPS, byWhen, goals, report, wasmBrotli} from './web_report.mjs';
import {f1, stats} from './web_stats.mjs';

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


async function main() {
  const began = Date.now();
  const dist = opts.dist;
  const top = fs.existsSync(dist) ? fs.readdirSync(dist) : [];
  if (!top.some((f) => /^clinko(\.[0-9a-f]+)?\.wasm$/.test(f))) throw new Error(`no web build in ${dist}: run make web`);
  const limitDir = fs.mkdtempSync(path.join(os.tmpdir(), 'clinko-limit-'));
  NOT_CARDS.push(...waitingTexts(dist));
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
    result.limit = writeSingle(limitDir, {appPolicy, dist});
    const limitServer = opts.server === 'clinko' ? await serve(limitDir, 'limit.html') : await serveLimit(limitDir, dist, result.limit.policy);
    result.limit.server = limitServer.kind || 'node server';
    log(`the single-file page: ${result.limit.bytes} bytes (${result.limit.brotli} brotli, its script ${result.limit.script}), served by ${result.limit.server}`);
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
main().catch((e) => {
  console.error(e);
  process.exit(1);
});

