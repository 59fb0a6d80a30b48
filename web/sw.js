// Clinko's service worker: keeps the game in a cache of its own build, so
// that after one visit the game starts and plays every deck offline in the
// player's language, and after two both languages do.
//
// The build (cmake/site/worker.cmake) writes in VERSION, a hash of the names and the
// content of all the files, FILES, their names, PRECACHE, what the first
// screens need (the page, its hashed files but the languages' texts, the
// logo: the other pictures are in the page), TEXTS, each language's start
// texts (none when the page carries them), and CONTENT, the deck files of
// each language. A first install keeps PRECACHE and the texts of the
// language the page registered the worker with (sw.js?lang=fr): the page
// registers it after its first card, and a first visit downloads little more
// than the page did. The page then names every deck of its language (a
// message {keep: [...]}), and the worker keeps them too, one at a time; a
// deck fetched while the worker is in control is kept as it passes. On later
// visits, once the page is idle, it asks for the rest (the other language's
// texts). Any other file of the build (the icons, the privacy
// pages) is kept the first time it is fetched. Any change to the site makes a
// different sw.js, which the browser finds when it checks for a new one (on
// each visit); the new worker fills a new cache, with every deck of the
// language and both languages' texts at once, so that what played offline
// before still does.
//
// A new worker takes over at once (skipWaiting, then clients.claim) rather
// than waiting for every page of the old version to close: on a phone the
// game may stay open in a tab, or as an installed app, for weeks. The switch
// is safe for a page already running, because it fetched its code and data
// as it started, pictures included (they are in the page). Its next start
// runs the new version.
'use strict';

const VERSION = '@CLINKO_VERSION@';
const FILES = '@CLINKO_FILES@'.split(' ');
const PRECACHE = '@CLINKO_PRECACHE@'.split(' ');
const TEXTS = {en: '@CLINKO_START_EN@', fr: '@CLINKO_START_FR@'};
const CONTENT = {en: '@CLINKO_CONTENT_EN@'.split(' '), fr: '@CLINKO_CONTENT_FR@'.split(' ')};
const LANGUAGE = new URL(self.location.href).searchParams.get('lang') === 'fr' ? 'fr' : 'en';
const PREFIX = 'clinko-';
const CACHE = PREFIX + VERSION;
// A name with a content hash never changes its bytes, so a copy in the HTTP
// cache is good; any other file is checked with the server, so that an old
// copy never lands in a new version's cache.
const HASHED = /\.[0-9a-f]{8,}\.[a-z0-9]+$/;

// The hashed names that a page loads: its scripts and preloads, and the
// texts of each language that it names for its script.
function hashedNames(html) {
  return [...html.matchAll(/(?:src|href|data-en|data-fr)="([^"]+)"/g)].map((m) => m[1]).filter((n) => HASHED.test(n));
}

// The page, asked for by the address a page that registered this worker
// came by (the site's folder or index.html, with its query): the browser
// then checks the copy it has with the server (a 304) rather than
// downloading the page a second time under another name.
async function pageRequest() {
  const scope = new URL(self.registration.scope);
  const pages = await self.clients.matchAll({type: 'window', includeUncontrolled: true});
  for (const client of pages) {
    const url = new URL(client.url);
    url.hash = '';
    const name = url.pathname.slice(scope.pathname.length);
    if (url.origin === scope.origin && url.pathname.startsWith(scope.pathname) && (name === '' || name === 'index.html')) {
      return new Request(url.href, {cache: 'no-cache'});
    }
  }
  return requestFor('index.html');
}

// A host may upload the new sw.js before the new index.html: the page this
// worker would then keep names files of another version, which its cache
// lacks. Such an install fails, the old worker keeps serving the old,
// complete version, and the browser tries again at a later visit.
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // A cache of this origin's game means a player who had it offline:
    // an update or another language keeps the whole language at once.
    const first = !(await caches.keys()).some((n) => n.startsWith(PREFIX));
    const cache = await caches.open(CACHE);
    try {
      const keep = first ? [...PRECACHE, TEXTS[LANGUAGE]] : [...PRECACHE, TEXTS.en, TEXTS.fr, ...CONTENT[LANGUAGE]];
      await cache.addAll(keep.filter((f) => f && f !== 'index.html').map(requestFor));
      const got = await fetch(await pageRequest());
      if (!got.ok) throw new Error(`index.html: HTTP ${got.status}`);
      await cache.put('index.html', got);
      const page = await (await cache.match('index.html')).text();
      const want = FILES.filter((f) => HASHED.test(f)).sort().join(' ');
      const named = [...new Set(hashedNames(page))].sort().join(' ');
      if (named !== want) throw new Error(`index.html names ${named || 'no hashed file'}, this version has ${want}`);
    } catch (e) {
      await caches.delete(CACHE);
      throw e;
    }
    await self.skipWaiting();
  })());
});

// Only the current version's cache stays.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    await Promise.all(names.filter((n) => n.startsWith(PREFIX) && n !== CACHE).map((n) => caches.delete(n)));
    await self.clients.claim();
  })());
});

// The build's file a request is for ('index.html', 'data/Json_FR.json'),
// or null.
function fileOf(request) {
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope).pathname;
  if (!url.pathname.startsWith(scope)) return null;
  const name = url.pathname.slice(scope.length);
  // The site is one page: its folder and index.html, with any query
  // (?lang=fr), are the cached index.html.
  if (request.mode === 'navigate' && (name === '' || name === 'index.html')) return 'index.html';
  return !url.search && FILES.includes(name) ? name : null;
}

// The files on their way into the cache, so that a file that a page's fetch
// and a message both want comes once.
const coming = new Map();

function requestFor(file) {
  return new Request(file, {cache: HASHED.test(file) ? 'default' : 'no-cache'});
}

// Puts `response` (a promise of one) in the cache as `file`, when it is a
// whole answer; a failure leaves the cache as it was.
function store(cache, file, response) {
  const put = response.then((r) => r.status === 200 && cache.put(file, r)).catch(() => {}).finally(() => coming.delete(file));
  coming.set(file, put);
  return put;
}

// The cache's copy of `file`, once a download of it under way is over.
async function cached(cache, file) {
  if (coming.has(file)) await coming.get(file);
  const hit = await cache.match(file);
  if (hit || !coming.has(file)) return hit;
  await coming.get(file);  // one that began while the cache was looked in
  return cache.match(file);
}

async function answer(event) {
  const request = event.request;
  const cache = await caches.open(CACHE);
  const file = fileOf(request);
  const hit = await (file ? cached(cache, file) : cache.match(request));
  if (hit) return hit;
  const response = fetch(request);
  // A file of this build that the cache lacks is kept now.
  if (file) event.waitUntil(store(cache, file, response.then((r) => r.clone())));
  return response;
}

// From the cache first; the network for anything the cache lacks.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(answer(event));
});

// The page's {keep: [file, ...]}: the files of this build among them that
// the cache lacks are fetched, one at a time, so as to share the link as
// little as can be. Each is tried once: one the network does not give (the
// player offline, a file gone) is asked for again on a later visit.
async function keep(files) {
  const cache = await caches.open(CACHE);
  for (const file of files.filter((f) => typeof f === 'string' && FILES.includes(f))) {
    if (!(await cached(cache, file))) await store(cache, file, fetch(requestFor(file)));
  }
}

self.addEventListener('message', (event) => {
  const files = event.data && event.data.keep;
  if (Array.isArray(files)) event.waitUntil(keep(files));
});
