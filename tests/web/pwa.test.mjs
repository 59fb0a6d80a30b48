// The installable, offline app: the manifest and its icons, the hashed and
// precompressed files of the build, the service worker's cache, offline
// starts and the switch to a new version.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {DIST, ROOT, object, passLaunch, startServer, tap, test, waitForStart, webSuite, withApp} from './helpers.mjs';
import {startNginx} from './nginx.mjs';

const suite = webSuite();

// What the build wrote into sw.js: its version, every file of the build,
// what its first install keeps, and each language's texts and decks.
function workerBuild(dir) {
  const sw = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  const texts = /const TEXTS = \{en: '([^']+)', fr: '([^']+)'\}/.exec(sw);
  const content = /const CONTENT = \{en: '([^']+)'\.split\(' '\), fr: '([^']+)'/.exec(sw);
  return {
    version: /const VERSION = '([0-9a-f]+)';/.exec(sw)[1],
    files: /const FILES = '([^']+)'\.split/.exec(sw)[1].split(' '),
    precache: /const PRECACHE = '([^']+)'\.split/.exec(sw)[1].split(' '),
    texts: {en: texts[1], fr: texts[2]},
    content: {en: content[1].split(' '), fr: content[2].split(' ')},
  };
}

// The files a cache of the origin holds, by their path under the site.
function cachedFiles(page, name) {
  return page.evaluate(async (n) => (await (await caches.open(n)).keys()).map((r) => new URL(r.url).pathname.slice(1)), name);
}

// Past the launch's dialog and notice, into a deck (the first unless told),
// until its first card shows.
async function firstCard(page, deck = 1) {
  await passLaunch(page, {answer: 'RefuseButton'});
  await object(page, 'StartButton').waitFor();
  await tap(page, 'StartButton');
  await object(page, `Category${deck}Button`).waitFor();
  await tap(page, `Category${deck}Button`);
  await page.waitForFunction(() => !!document.querySelector('#stage [data-object="CardTitle"]')?.textContent);
}

// Resolves once a service worker controls the page; returns the names of
// the origin's caches.
function whenControlled(page) {
  return page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, {once: true}));
    }
    return caches.keys();
  });
}

function pngSize(file) {
  const b = fs.readFileSync(file);
  assert.equal(b.toString('latin1', 1, 4), 'PNG', file);
  return `${b.readUInt32BE(16)}x${b.readUInt32BE(20)}`;
}

test('the manifest is served as one, names icons that exist, and makes the app installable', async () => {
  const r = await fetch(suite.server.url + 'manifest.webmanifest');
  assert.equal(r.status, 200);
  assert.match(r.headers.get('content-type'), /^application\/manifest\+json/);
  const manifest = JSON.parse(await r.text());
  assert.deepEqual([manifest.name, manifest.short_name, manifest.start_url, manifest.scope, manifest.display],
    ['Clinko', 'Clinko', '.', '.', 'standalone']);
  for (const icon of manifest.icons) {
    const got = await fetch(new URL(icon.src, suite.server.url));
    assert.equal(got.status, 200, icon.src);
    assert.equal(got.headers.get('content-type'), icon.type, icon.src);
    if (icon.type === 'image/png') assert.equal(pngSize(path.join(DIST, icon.src)), icon.sizes, icon.src);
  }
  assert.deepEqual(manifest.icons.filter((i) => i.purpose === 'maskable').map((i) => i.sizes), ['512x512']);

  // The browser's own reading of it, once the page runs.
  await withApp(suite, {query: ''}, async (app) => {
    const links = await app.page.evaluate(() => ({
      manifest: document.querySelector('link[rel="manifest"]')?.href,
      touch: document.querySelector('link[rel="apple-touch-icon"]')?.getAttribute('href'),
      theme: document.querySelector('meta[name="theme-color"]')?.content,
    }));
    assert.equal(links.manifest, suite.server.url + 'manifest.webmanifest');
    assert.equal(pngSize(path.join(DIST, links.touch)), '180x180');
    assert.equal(links.theme, manifest.theme_color);
    await whenControlled(app.page);
    const cdp = await app.context.newCDPSession(app.page);
    const read = await cdp.send('Page.getAppManifest');
    assert.deepEqual(read.errors, []);
    // A test's browser context is a private one, where nothing installs.
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors.map((e) => e.errorId).filter((id) => id !== 'in-incognito'), []);
  });
});

test('the page loads hashed files of the build, and each twin holds its file compressed', () => {
  const page = fs.readFileSync(path.join(DIST, 'index.html'), 'utf8');
  const named = [...page.matchAll(/(?:src|href)="([^"]+)"/g)].map((m) => m[1]);
  for (const [stem, ext] of [['clinko', 'js'], ['clinko', 'wasm']]) {
    const names = named.filter((n) => n.startsWith(stem + '.') && n.endsWith('.' + ext));
    assert.equal(names.length, 1, `${stem}.${ext}: ${names}`);
    const [, hash] = /^[a-z]+\.([0-9a-f]{8})\.[a-z]+$/.exec(names[0]) || [];
    assert.ok(hash, names[0]);
    assert.equal(crypto.createHash('sha256').update(fs.readFileSync(path.join(DIST, names[0]))).digest('hex').slice(0, 8), hash);
  }
  // The style comes inside the page, so that its first screen paints from it alone.
  assert.match(page, /<style>[^<]*\.alert-backdrop[^<]*<\/style>/);
  const wasm = /href="(clinko\.[0-9a-f]{8}\.wasm)" as="fetch"[^>]* crossorigin>/.exec(page);
  assert.ok(wasm, 'the wasm is preloaded');
  for (const n of named) assert.ok(fs.existsSync(path.join(DIST, n)), n);
  assert.ok(!fs.existsSync(path.join(DIST, 'clinko.wasm')) && !fs.existsSync(path.join(DIST, 'clinko.js')));

  const compressible = /\.(html|js|css|json|txt|svg|wasm|webmanifest)$/;
  const files = fs.readdirSync(DIST, {recursive: true}).filter((f) => compressible.test(f));
  // Every text and code file the page names, and then some (the logo, data).
  for (const n of named.filter((x) => compressible.test(x))) assert.ok(files.includes(n), n);
  assert.ok(files.length > 15, `${files.length} files`);
  for (const f of files) {
    const raw = fs.readFileSync(path.join(DIST, f));
    assert.ok(zlib.gunzipSync(fs.readFileSync(path.join(DIST, f + '.gz'))).equals(raw), f + '.gz');
    assert.ok(zlib.brotliDecompressSync(fs.readFileSync(path.join(DIST, f + '.br'))).equals(raw), f + '.br');
  }
  // The cards go one file per deck, together the decks of data/, in order;
  // the whole content file is not downloaded.
  for (const file of ['Json_ENG', 'Json_FR']) {
    const source = JSON.parse(fs.readFileSync(path.join(ROOT, 'data', file + '.json'), 'utf8'));
    const built = source.map((_, i) => JSON.parse(fs.readFileSync(path.join(DIST, 'data', `${file}_${i + 1}.json`), 'utf8')));
    assert.deepEqual(built, source, file);
    assert.ok(!fs.existsSync(path.join(DIST, 'data', `${file}_${source.length + 1}.json`)));
    assert.ok(!fs.existsSync(path.join(DIST, 'data', file + '.json')));
  }
  // The start files: the scene, and each language's texts, with the English
  // entries that the French table lacks.
  const starts = {};
  for (const f of fs.readdirSync(DIST)) {
    const m = /^start\.(?:([a-z]+)\.)?[0-9a-f]{8}\.json$/.exec(f);
    if (m) starts[m[1] || 'scene'] = JSON.parse(fs.readFileSync(path.join(DIST, f), 'utf8'));
  }
  const source = (f) => fs.readFileSync(path.join(ROOT, 'data', f), 'utf8');
  assert.deepEqual(Object.keys(starts).sort(), ['en', 'fr', 'scene']);
  assert.deepEqual(starts.scene, JSON.parse(source('scene.json')));
  const tables = JSON.parse(source('translation.json'));
  for (const [lang, own] of [['en', 'En'], ['fr', 'Fr']]) {
    const {translation: t, ...notice} = starts[lang];
    assert.deepEqual(notice, {[`txt_notice${own}`]: source(`txt_notice${own}.txt`), [`txt_text${own}`]: source(`txt_text${own}.txt`)});
    assert.deepEqual(t[lang], tables[lang], lang);
    for (const key of Object.keys(tables.en)) assert.equal(t[lang][key] ?? (t.en || {})[key], tables[lang][key] ?? tables.en[key], key);
  }
  assert.equal(starts.en.translation.fr, undefined);
});

// The same checks with `clinko serve` and with nginx on deploy/nginx.conf.
const SERVERS = [['clinko serve', startServer], ['nginx', startNginx]];

// Until the cache `name` holds every file of `want` (at most 20 s); what it
// holds then.
async function cachedOnce(page, name, want) {
  let cached = [];
  for (let i = 0; i < 100; i++) {
    cached = await cachedFiles(page, name);
    if (want.every((f) => cached.includes(f))) break;
    await page.waitForTimeout(200);
  }
  return cached;
}

// The network cut off for the worker and the page alike; `false` puts it
// back. (A worker's own fetches go to the context's routes.)
async function offline(context, off) {
  await context.setOffline(off);
  if (off) await context.route('**/*', (r) => r.abort('internetdisconnected'));
  else await context.unroute('**/*');
}

// A first visit downloads what the first screens need, then every deck of
// its language; the other language waits for a second visit, when the page
// is idle.
for (const [kind, start] of SERVERS) test(`${kind}: after one visit every deck of the language plays offline, after a second both languages do`, async () => {
  // A server of this test's own, which goes away with the network.
  const server = await start();
  const context = await suite.browser.newContext({viewport: {width: 360, height: 640}, locale: 'en-US'});
  try {
    const page = await context.newPage();
    const errors = [];
    const watch = (p) => p.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
    watch(page);
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(`console error: ${m.text()}`);
    });
    const pictures = [];
    page.on('request', (r) => pictures.push(/\/data\/pictures\/([^/]+)$/.exec(new URL(r.url()).pathname)?.[1]));
    // What goes over the network, the worker's fetches included.
    let fetched = [];
    context.on('request', (r) => {
      if (!r.serviceWorker() || !/\.json$/.test(r.url())) return;
      fetched.push(new URL(r.url()).pathname.slice(1));
    });
    await page.goto(server.url + 'index.html');
    await waitForStart(page);
    await firstCard(page);
    // The pictures come in the page: the one fetched before the first card
    // is the tab's icon.
    assert.deepEqual([...new Set(pictures.filter(Boolean))], ['logo.svg']);
    const {version, files, precache, texts, content} = workerBuild(DIST);
    const cache = 'clinko-' + version;
    assert.deepEqual(await whenControlled(page), [cache]);
    // The install kept what the first screens need and the English texts,
    // and then every English deck; nothing of the other language.
    for (const need of ['index.html', 'manifest.webmanifest', 'data/pictures/logo.svg']) assert.ok(precache.includes(need), need);
    for (const name of ['clinko', 'start']) assert.ok(precache.some((f) => f.startsWith(name + '.')), name);
    assert.ok(!precache.includes(texts.en) && !precache.includes(texts.fr) && files.includes(texts.fr));
    const decks = (file) => [1, 2, 3, 4].map((n) => `data/${file}_${n}.json`);
    assert.deepEqual(content, {en: decks('Json_ENG'), fr: decks('Json_FR')});
    assert.ok(content.fr.every((f) => files.includes(f)) && !files.includes('data/demo_scene.json'));
    let cached = await cachedOnce(page, cache, [...precache, texts.en, ...content.en]);
    for (const f of [...precache, texts.en, ...content.en]) assert.ok(cached.includes(f), f);
    const unplayed = [texts.fr, ...content.fr];
    assert.deepEqual(unplayed.filter((f) => cached.includes(f)), [], 'the rest waits for a later visit');

    // Offline, a new tab (so that the game starts afresh rather than
    // resuming) plays the deck played, and has the others.
    await offline(context, true);
    const tab = await context.newPage();
    watch(tab);
    await tab.goto(server.url);
    await waitForStart(tab);
    await firstCard(tab);
    const said = errors.length;
    assert.equal(await tab.evaluate((f) => fetch(f).then((r) => r.status, () => 'failed'), content.en[1]), 200);
    errors.splice(said);
    await tab.close();

    // The second visit, online: once the page is idle the worker keeps the
    // French texts, downloaded once.
    await offline(context, false);
    fetched = [];
    const second = await context.newPage();
    watch(second);
    await second.goto(server.url);
    await waitForStart(second);
    cached = await cachedOnce(second, cache, [...content.en, texts.fr]);
    for (const f of [...content.en, texts.fr]) assert.ok(cached.includes(f), f);
    assert.deepEqual(fetched.sort(), [texts.fr]);
    assert.ok(!content.fr.some((f) => cached.includes(f)), 'the French cards are kept only once used');

    // Offline for real: what the cache lacks fails (and the browser says so).
    await context.setOffline(true);
    await server.close();
    const before = errors.length;
    assert.equal(await second.evaluate(() => fetch('data/no_such_file.json').then(() => 'answered', () => 'failed')), 'failed');
    errors.splice(before);
    const last = await context.newPage();
    watch(last);
    await last.goto(server.url);
    await waitForStart(last);
    assert.equal(await last.evaluate(() => document.querySelector('.fatal')), null);
    // Every kept file answers offline, and a deck the first visit did not
    // play deals a card.
    const kept = [...precache, texts.en, texts.fr, ...content.en];
    const failed = await last.evaluate((list) => Promise.all(list.map((f) => fetch(f).then((r) => (r.ok ? null : f), () => f))), kept);
    assert.deepEqual(failed.filter(Boolean), []);
    await firstCard(last, 2);
    assert.deepEqual(errors, []);
    // In French it starts too; only its cards, never fetched, are not there.
    await last.goto(server.url + '?lang=fr');
    await waitForStart(last);
    assert.equal(await last.evaluate(() => document.querySelector('.fatal')), null);
    assert.ok(await object(last, 'StartButton').count());
  } finally {
    await context.close();
    await server.close();
  }
});

// A copy of the build served by `start`, and a page of it that the copy's
// worker controls: `run` gets them, then the copy is removed.
async function withControlledCopy(start, run) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'clinko-pwa-'));
  fs.cpSync(DIST, dir, {recursive: true});
  const server = await start(dir);
  const context = await suite.browser.newContext({viewport: {width: 360, height: 640}, locale: 'en-US'});
  try {
    const page = await context.newPage();
    await page.goto(server.url);
    await waitForStart(page);
    const build = workerBuild(dir);
    assert.deepEqual(await whenControlled(page), ['clinko-' + build.version]);
    await run({dir, context, page, build});
  } finally {
    await context.close();
    await server.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

for (const [kind, start] of SERVERS) test(`${kind}: a new build replaces the cache of the old one when its worker activates`, async () => {
  await withControlledCopy(start, async ({dir, context, page, build}) => {
    const old = build.version;
    await page.evaluate(() => caches.open('not-clinko'));  // another cache of the origin

    // The next build: another version in sw.js, which is served without twins.
    const next = old.replace(/^./, (c) => (c === '0' ? '1' : '0'));
    const sw = path.join(dir, 'sw.js');
    fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(`'${old}'`, `'${next}'`));
    fs.rmSync(sw + '.gz');
    fs.rmSync(sw + '.br');
    const keys = await page.evaluate(async (want) => {
      const reg = await navigator.serviceWorker.getRegistration();
      await reg.update();
      // Until the new worker is the active one and its activation is over.
      for (let i = 0; i < 200; i++) {
        const k = await caches.keys();
        if (k.includes(want) && !reg.installing && !reg.waiting && k.length === 2) break;
        await new Promise((r) => setTimeout(r, 25));
      }
      return (await caches.keys()).sort();
    }, 'clinko-' + next);
    assert.deepEqual(keys, ['clinko-' + next, 'not-clinko']);
    // A player who had the game keeps the whole of it: every deck of the
    // language and both languages' texts come with the new version.
    const kept = await cachedFiles(page, 'clinko-' + next);
    for (const f of [...build.content.en, build.texts.en, build.texts.fr]) assert.ok(kept.includes(f), f);

    // The new version's cache holds the whole game: a reload starts it offline.
    await context.setOffline(true);
    await page.reload();
    await waitForStart(page);
    assert.equal(await page.evaluate(() => document.querySelector('.fatal')), null);
  });
});

// Until the registration has no worker installing or waiting; the names of
// the origin's caches then.
function settledCaches(page) {
  return page.evaluate(async () => {
    const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    const reg = await navigator.serviceWorker.getRegistration();
    const found = new Promise((r) => reg.addEventListener('updatefound', r, {once: true}));
    await reg.update().catch(() => {});
    await Promise.race([found, sleep(2000)]);
    const worker = reg.installing || reg.waiting;
    if (worker) {
      await Promise.race([sleep(10000), new Promise((r) => {
        const check = () => (worker.state === 'redundant' || worker.state === 'activated') && r();
        worker.addEventListener('statechange', check);
        check();
      })]);
    }
    return (await caches.keys()).sort();
  });
}

// A host that uploads the new sw.js and hashed files first, and index.html
// only after a visit: the new worker must not keep the old page, which names
// files its cache lacks; the old version goes on working, offline too, until
// the new page is there.
for (const [kind, start] of SERVERS) test(`${kind}: a new worker is not installed with the page of another version`, async () => {
  await withControlledCopy(start, async ({dir, context, page, build: old}) => {

    // The next build: its script under a new name, its own sw.js and page.
    const script = old.files.find((f) => /^clinko\.[0-9a-f]{8}\.js$/.test(f));
    const newScript = 'clinko.0000beef.js';
    const next = old.version.replace(/^./, (c) => (c === '0' ? '1' : '0'));
    const read = (f) => fs.readFileSync(path.join(dir, f), 'utf8');
    const newSw = read('sw.js').replace(`'${old.version}'`, `'${next}'`).replaceAll(script, newScript);
    const newPage = read('index.html').replace(script, newScript);
    const upload = (f, text) => {
      fs.writeFileSync(path.join(dir, f), text);
      for (const twin of ['.gz', '.br']) fs.rmSync(path.join(dir, f + twin), {force: true});
    };

    // Hashed files and sw.js first, then a visit.
    fs.copyFileSync(path.join(dir, script), path.join(dir, newScript));
    upload('.clinko-files', read('.clinko-files') + `immutable ${newScript}\n`);
    upload('sw.js', newSw);
    assert.deepEqual(await settledCaches(page), ['clinko-' + old.version], 'the new worker is not installed');
    await context.setOffline(true);
    await page.reload();
    await waitForStart(page);
    assert.equal(await page.evaluate(() => document.querySelector('.fatal')), null, 'the old version runs offline');
    await context.setOffline(false);

    // Then index.html: the next visit installs the new version, whole.
    upload('index.html', newPage);
    assert.deepEqual(await settledCaches(page), ['clinko-' + next]);
    await context.setOffline(true);
    await page.reload();
    await waitForStart(page);
    assert.equal(await page.evaluate(() => document.querySelector('.fatal')), null);
    assert.ok(await page.evaluate((n) => !!document.querySelector(`script[src="${n}"]`), newScript));
  });
});
