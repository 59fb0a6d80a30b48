// Offline after one visit, and downloads that never end: a first visit that
// reached a card plays every deck of its language offline (the page not
// downloaded twice for it), a deck the
// device lacks while offline says so, and a stalled script, wasm, start
// file or deck ends in the "could not load" message rather than a page that
// waits for good.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {ROOT, object, passLaunch, tap, test, waitForStart, webSuite} from './helpers.mjs';

const suite = webSuite();
const T = JSON.parse(fs.readFileSync(path.join(ROOT, 'data/translation.json'), 'utf8'));
const LOCALES = {en: 'en-US', fr: 'fr-FR'};
const DECK_FILE = {en: 'Json_ENG', fr: 'Json_FR'};
const LOAD_FAILED = {
  en: 'Clinko could not load. Check your connection and reload.',
  fr: 'Clinko n’a pas pu se charger. Vérifiez votre connexion et rechargez la page.',
};

// Past the launch's dialog and notice to the deck page.
async function toDecks(page) {
  await page.locator('[role="dialog"]').waitFor();
  await passLaunch(page, {answer: 'RefuseButton'});
  await object(page, 'StartButton').waitFor();
  await tap(page, 'StartButton');
  await object(page, 'Category1Button').waitFor();
}

async function playDeck(page, deck) {
  await tap(page, `Category${deck}Button`);
  await page.waitForFunction(() => !!document.querySelector('#stage [data-object="CardTitle"]')?.textContent);
}

// The "Sorry" alert's message, once it shows; dismissed.
async function alertMessage(page) {
  const dialog = page.locator('[role="dialog"]');
  await dialog.waitFor();
  const message = await dialog.locator('p').textContent();
  await dialog.locator('button').click();
  await dialog.waitFor({state: 'detached'});
  return message;
}

// The network cut off for the worker and the page alike.
async function goOffline(context) {
  await context.setOffline(true);
  await context.route('**/*', (r) => r.abort('internetdisconnected'));
}

const cachedFiles = (page) => page.evaluate(async () => {
  const names = (await caches.keys()).filter((n) => n.startsWith('clinko-'));
  if (names.length !== 1) return [];
  return (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname.slice(1));
});

for (const lang of ['en', 'fr']) test(`${lang}: one visit to a card keeps every deck of the language; offline, a missing deck says so`, async () => {
  const context = await suite.browser.newContext({viewport: {width: 360, height: 640}, locale: LOCALES[lang]});
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const decks = [1, 2, 3, 4].map((n) => `data/${DECK_FILE[lang]}_${n}.json`);
    // Every deck request, the worker's too, and whether the first card had shown.
    const asked = [];
    let carded = false;
    context.on('request', (r) => {
      const f = new URL(r.url()).pathname.slice(1);
      if (decks.includes(f)) asked.push([f, carded]);
    });
    // The worker keeps the page the browser has: it checks it with the
    // server rather than downloading it again.
    const pageBytes = [];
    context.on('requestfinished', async (r) => {
      const f = new URL(r.url()).pathname.slice(1);
      if (r.serviceWorker() && (f === '' || f === 'index.html')) pageBytes.push((await r.sizes()).responseBodySize);
    });
    await page.goto(suite.server.url);
    await waitForStart(page);
    await toDecks(page);
    await playDeck(page, 1);
    carded = true;
    // Before the first card, only the deck played came.
    assert.deepEqual([...new Set(asked.filter(([, after]) => !after).map(([f]) => f))], [decks[0]]);
    // The worker keeps the other decks at its own pace: wait, frame by
    // frame in the page, until it has (or 30 s have gone).
    await page.evaluate(async (want) => {
      const until = performance.now() + 30000;
      while (performance.now() < until) {
        const names = (await caches.keys()).filter((n) => n.startsWith('clinko-'));
        const have = names.length !== 1 ? [] :
          (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname.slice(1));
        if (want.every((f) => have.includes(f))) return;
        await new Promise(requestAnimationFrame);
      }
    }, decks);
    const cached = await cachedFiles(page);
    assert.deepEqual(decks.filter((f) => !cached.includes(f)), [], 'every deck kept after one visit');
    assert.deepEqual(pageBytes, [0], 'the page is not downloaded a second time');
    // The other language stays for a later visit.
    const other = DECK_FILE[lang === 'en' ? 'fr' : 'en'];
    assert.deepEqual(cached.filter((f) => f.startsWith(`data/${other}_`)), []);

    // A device that lost one deck (a cache the browser trimmed, say).
    await page.evaluate(async (f) => {
      const names = (await caches.keys()).filter((n) => n.startsWith('clinko-'));
      await (await caches.open(names[0])).delete(f);
    }, decks[0]);
    await goOffline(context);
    const tab = await context.newPage();
    tab.on('pageerror', (e) => errors.push(e.message));
    await tab.goto(suite.server.url);
    await waitForStart(tab);
    await toDecks(tab);
    await tap(tab, 'Category1Button');
    assert.equal(await alertMessage(tab), T[lang].load_error_offline);
    // A deck the first visit did not play deals a card.
    await playDeck(tab, 2);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// Online, a deck the server lacks keeps the plain message.
test('online, a deck that fails to load says the cards could not be loaded', async () => {
  const context = await suite.browser.newContext({viewport: {width: 360, height: 640}, locale: 'en-US', serviceWorkers: 'block'});
  try {
    const page = await context.newPage();
    await context.route(/\/data\/Json_ENG_2\.json$/, (r) => r.fulfill({status: 404}));
    await page.goto(suite.server.url);
    await waitForStart(page);
    await toDecks(page);
    await tap(page, 'Category2Button');
    assert.equal(await alertMessage(page), T.en.load_error);
  } finally {
    await context.close();
  }
});

// Downloads that never answer, each on the page's clock: the message comes
// within 10 s of it, in the player's language. (The page's script itself is
// in loading.test.mjs, on the real clock.)
const STALLS = [
  ['the wasm', 'en', /\/clinko\.[0-9a-f]{8}\.wasm$/],
  ['the wasm', 'fr', /\/clinko\.[0-9a-f]{8}\.wasm$/],
  ['the scene', 'en', /\/start\.[0-9a-f]{8}\.json$/],
  ['the texts', 'fr', /\/start\.fr\.[0-9a-f]{8}\.json$/],
];

// Moves the page's clock on a second at a time until `done` holds in the
// page; the seconds it took, or Infinity after `limit`.
async function secondsUntil(page, done, limit) {
  for (let s = 0; s <= limit; s++) {
    if (await page.evaluate(done)) return s;
    await page.clock.fastForward(1000);
    // A task for what the timers started (an abort, its rejection).
    await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
  }
  return Infinity;
}

for (const [what, lang, pattern] of STALLS) test(`${lang}: ${what} never answered ends in the message within 10 s`, async () => {
  const context = await suite.browser.newContext({viewport: {width: 360, height: 640}, locale: LOCALES[lang], serviceWorkers: 'block'});
  try {
    const page = await context.newPage();
    let hung;
    const asked = new Promise((r) => (hung = r));
    await context.route(pattern, () => hung());  // never answered
    await page.clock.install();
    await page.goto(suite.server.url, {waitUntil: 'commit'});
    await asked;
    const took = await secondsUntil(page, () => !!document.querySelector('.fatal'), 12);
    assert.ok(took <= 10, `${took} s`);
    assert.equal(await page.locator('.fatal').textContent(), LOAD_FAILED[lang]);
  } finally {
    await context.close();
  }
});

test('a deck never answered ends in the alert within 10 s of the tap', async () => {
  const context = await suite.browser.newContext({viewport: {width: 360, height: 640}, locale: 'fr-FR', serviceWorkers: 'block'});
  try {
    const page = await context.newPage();
    await context.route(/\/data\/Json_FR_2\.json$/, () => {});
    await page.clock.install();
    await page.goto(suite.server.url);
    await waitForStart(page);
    await toDecks(page);
    await tap(page, 'Category2Button');
    const took = await secondsUntil(page, () => !!document.querySelector('[role="dialog"]'), 12);
    assert.ok(took <= 10, `${took} s`);
    assert.equal(await alertMessage(page), T.fr.load_error);
  } finally {
    await context.close();
  }
});
