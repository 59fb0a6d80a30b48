// `clinko serve` under the load of a party and under attack, all on the
// loopback: a normal client's answer times while 1,000 idle and 50 slow
// connections are held open (and reopened when the server drops them),
// small answers on a kept-alive connection, ten browser pages started at
// once until the start button is in the page, and the server's memory while
// four clients send endless headers. Every phase is bounded in count and
// time.
//
//   node bench/serve_bench.mjs [--clinko PATH] [--dist DIR] [--json FILE] [--label NAME]
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {chromium} from 'playwright-core';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const opt = (name, def) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : def;
};
const CLINKO = path.resolve(opt('--clinko', path.join(ROOT, 'build/release/clinko')));
const DIST = path.resolve(opt('--dist', path.join(ROOT, 'build/web/dist')));
const JSON_OUT = opt('--json', null);
const LABEL = opt('--label', path.relative(ROOT, CLINKO) || CLINKO);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const now = () => performance.now();

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const {port} = s.address();
      s.close(() => resolve(port));
    });
  });
}

function quantile(values, q) {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[Math.min(v.length - 1, Math.floor(q * v.length))] : NaN;
}

function rssKb(pid) {
  try {
    const m = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
    return m ? Number(m[1]) : NaN;
  } catch {
    return NaN;
  }
}

async function startServe() {
  const port = await freePort();
  const child = spawn(CLINKO, ['serve', '--port', String(port), '--dir', DIST], {stdio: ['ignore', 'ignore', 'ignore']});
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; i++) {
    if (await get(port, '/index.html', {timeoutMs: 500}).then((r) => r.status === 200, () => false)) {
      return {port, url, pid: child.pid, close: () => new Promise((r) => (child.once('exit', r), child.kill('SIGTERM')))};
    }
    await sleep(50);
  }
  child.kill('SIGKILL');
  throw new Error(`${CLINKO} serve did not start`);
}

// One GET; resolves with its status and time, rejects on time out.
function get(port, pathName, {agent = false, timeoutMs = 10000} = {}) {
  return new Promise((resolve, reject) => {
    const t0 = now();
    const req = http.get({host: '127.0.0.1', port, path: pathName, agent}, (res) => {
      res.resume();
      res.on('end', () => resolve({status: res.statusCode, ms: now() - t0}));
    });
    req.setTimeout(timeoutMs, () => req.destroy(new Error('timed out')));
    req.on('error', reject);
  });
}

// Connections held open by "attackers" on their own loopback addresses;
// each is opened again when the server drops it, while the phase runs.
function holdConnections(port, count, {group, perAddress = 50, drip = null}) {
  const sockets = new Set();
  let running = true, reopened = 0;
  const open = (i) => {
    if (!running || reopened > 200000) return;
    const s = net.connect({host: '127.0.0.1', port, localAddress: `127.0.${group + Math.floor(i / perAddress / 250)}.${1 + (Math.floor(i / perAddress) % 250)}`});
    s.on('error', () => {});
    s.on('close', () => {
      sockets.delete(s);
      if (running) {
        reopened++;
        setTimeout(() => open(i), 20);
      }
    });
    s.on('connect', () => drip && s.write('GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n'));
    sockets.add(s);
  };
  for (let i = 0; i < count; i++) open(i);
  const timer = drip && setInterval(() => {
    for (const s of sockets) if (s.writable) s.write(`X-Slow: ${Date.now()}\r\n`);
  }, drip);
  return {
    get open() {
      return sockets.size;
    },
    get reopened() {
      return reopened;
    },
    stop() {
      running = false;
      if (timer) clearInterval(timer);
      for (const s of sockets) s.destroy();
    },
  };
}

async function underAttack(port) {
  const idle = holdConnections(port, 1000, {group: 1});
  const slow = holdConnections(port, 50, {group: 100, perAddress: 1, drip: 4500});
  await sleep(1000);
  const times = [];
  let failed = 0;
  const end = now() + 60000;
  const keep = new http.Agent({keepAlive: true, maxSockets: 1});
  for (let i = 0; i < 60 && now() < end; i++) {
    try {
      const r = await get(port, i % 3 ? '/index.html' : '/sw.js', {agent: i % 2 ? keep : false, timeoutMs: 10000});
      times.push(r.ms);
      if (r.status !== 200) failed++;
    } catch {
      times.push(10000);
      failed++;
    }
    await sleep(50);
  }
  const held = {idle: idle.open, slow: slow.open, reopened: idle.reopened + slow.reopened};
  idle.stop();
  slow.stop();
  keep.destroy();
  return {requests: times.length, failed, median: quantile(times, 0.5), p95: quantile(times, 0.95),
    max: Math.max(...times), held};
}

async function keptAlive(port) {
  const keep = new http.Agent({keepAlive: true, maxSockets: 1});
  const times = [];
  for (let i = 0; i < 200; i++) times.push((await get(port, '/sw.js', {agent: keep})).ms);
  keep.destroy();
  return {median: quantile(times, 0.5), p95: quantile(times, 0.95)};
}

// One first visit, until its service worker is ready with the whole app in
// its cache: many small files, each checked with the server.
async function workerReady(browser, url, rounds = 5) {
  const out = [];
  for (let r = 0; r < rounds; r++) {
    const context = await browser.newContext({viewport: {width: 360, height: 640}});
    const page = await context.newPage();
    const t0 = now();
    await page.goto(url, {waitUntil: 'commit', timeout: 60000});
    await page.evaluate(() => navigator.serviceWorker.ready);
    out.push(now() - t0);
    await context.close();
  }
  return out;
}

async function tenPages(url, rounds = 3) {
  const browser = await chromium.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking']});
  const out = [];
  try {
    out.workerReady = await workerReady(browser, url);
    for (let round = 0; round < rounds; round++) {
      const contexts = await Promise.all(Array.from({length: 10}, () => browser.newContext({viewport: {width: 360, height: 640}})));
      const pages = await Promise.all(contexts.map((c) => c.newPage()));
      const t0 = now();
      const got = await Promise.all(pages.map(async (p) => {
        await p.goto(url, {waitUntil: 'commit', timeout: 60000});
        await p.waitForSelector('#stage [data-object="StartButton"]', {state: 'attached', timeout: 60000});
        return now() - t0;
      }));
      out.push(got.sort((a, b) => a - b));
      await Promise.all(contexts.map((c) => c.close()));
    }
  } finally {
    await browser.close();
  }
  return out;
}

// The server's share of ten phones starting at once, without a browser's
// work: ten clients, each with six kept-alive connections as a browser has,
// fetch what a first visit fetches (the page, then what it names), in
// brotli. The time until the last of them has all its files.
async function tenClients(port, rounds = 5) {
  const page = fs.readFileSync(path.join(DIST, 'index.html'), 'utf8');
  const named = [...page.matchAll(/(?:src|href)="([^"]+)"/g)].map((m) => '/' + m[1]);
  const fetchAll = async () => {
    const agent = new http.Agent({keepAlive: true, maxSockets: 6});
    const one = (p) => new Promise((resolve, reject) => {
      const req = http.get({host: '127.0.0.1', port, path: p, agent, headers: {'accept-encoding': 'br'}}, (res) => {
        res.resume();
        res.on('end', resolve);
      });
      req.setTimeout(20000, () => req.destroy(new Error('timed out')));
      req.on('error', reject);
    });
    const t0 = now();
    await one('/');
    await Promise.all(named.map(one));
    agent.destroy();
    return now() - t0;
  };
  const out = [];
  for (let r = 0; r < rounds; r++) {
    const t = await Promise.all(Array.from({length: 10}, fetchAll));
    out.push(Math.max(...t));
    await sleep(200);
  }
  return out;
}

async function endlessHeaders(port, pid) {
  const before = rssKb(pid);
  let peak = before, cut = 0, sentMax = 0;
  const sampler = setInterval(() => (peak = Math.max(peak, rssKb(pid))), 50);
  const line = `X-Pad: ${'p'.repeat(1024)}\r\n`;
  await Promise.all(Array.from({length: 4}, (_, k) => new Promise((resolve) => {
    const s = net.connect({host: '127.0.0.1', port, localAddress: `127.0.200.${k + 1}`});
    let sent = 0, done = false;
    const end = now() + 10000;
    const finish = (wasCut) => {
      if (done) return;
      done = true;
      cut += wasCut;
      sentMax = Math.max(sentMax, sent);
      s.destroy();
      resolve();
    };
    s.on('error', () => finish(1));
    s.on('close', () => finish(1));
    const pump = () => {
      while (!done) {
        if (sent >= 1000000 * line.length || now() > end) return finish(0);
        sent += line.length;
        if (!s.write(line)) return s.once('drain', pump);
      }
    };
    s.on('connect', () => {
      s.write('GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n');
      pump();
    });
  })));
  await sleep(500);
  clearInterval(sampler);
  return {beforeMB: before / 1024, peakMB: peak / 1024, afterMB: rssKb(pid) / 1024, cut, sentMaxMB: sentMax / 1048576};
}

const result = {server: LABEL};
const fmt = (x) => (Number.isFinite(x) ? x.toFixed(1) : String(x));
{
  const s = await startServe();
  try {
    result.keptAlive = await keptAlive(s.port);
    console.log(`${LABEL}: small answer on a kept-alive connection: median ${fmt(result.keptAlive.median)} ms, p95 ${fmt(result.keptAlive.p95)} ms`);
    result.attack = await underAttack(s.port);
    const a = result.attack;
    console.log(`${LABEL}: under 1,000 idle + 50 slow connections: ${a.requests - a.failed}/${a.requests} answered, median ${fmt(a.median)} ms, p95 ${fmt(a.p95)} ms, max ${fmt(a.max)} ms (held at the end: ${a.held.idle} idle, ${a.held.slow} slow; ${a.held.reopened} reopened)`);
  } finally {
    await s.close();
  }
}
{
  const s = await startServe();
  try {
    result.clients = await tenClients(s.port);
    console.log(`${LABEL}: ten clients fetching a first visit's files at once: all done in ${result.clients.map((x) => Math.round(x)).join(', ')} ms`);
    result.pages = await tenPages(s.url);
    result.workerReady = result.pages.workerReady;
    console.log(`${LABEL}: a first visit's service worker ready in ${result.workerReady.map((x) => Math.round(x)).join(', ')} ms`);
    for (const [i, t] of result.pages.entries()) {
      console.log(`${LABEL}: ten pages at once, round ${i + 1}: start button in ${t.map((x) => Math.round(x)).join(', ')} ms (last ${Math.round(t[t.length - 1])} ms)`);
    }
  } finally {
    await s.close();
  }
}
{
  const s = await startServe();
  try {
    result.headers = await endlessHeaders(s.port, s.pid);
    const h = result.headers;
    console.log(`${LABEL}: 4 clients sending endless headers: ${h.cut}/4 cut off; server memory ${fmt(h.beforeMB)} MB before, ${fmt(h.peakMB)} MB at most, ${fmt(h.afterMB)} MB after; at most ${fmt(h.sentMaxMB)} MB sent by one`);
  } finally {
    await s.close();
  }
}
if (JSON_OUT) fs.writeFileSync(JSON_OUT, JSON.stringify(result, null, 2) + '\n');
