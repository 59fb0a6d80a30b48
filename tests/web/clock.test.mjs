// The engine keeps the page's time: with the page's clock stopped and run
// by the test, a tap on a card counts from the moment the read guard has
// passed and not a frame before, and a deck still on its way says
// "Shuffling…" a tenth of a second after it was tapped.
import assert from 'node:assert/strict';

import {READ_MS, advance, object, openApp, routeDecks, tap, test, webSuite} from './helpers.mjs';

const suite = webSuite();
const PHONE = {viewport: {width: 390, height: 844}, device: {hasTouch: true, isMobile: true}, query: 'lang=en', clock: true};
const TOUCH = {touch: true};
const PLAIN = {Never_Have_I_Ever: Array.from({length: 12}, (_, i) => `never ${i}`)};

const cardText = (page) => object(page, 'CardText').textContent();

// From here on the page's time moves only when the test runs it. (The
// clock stops a few ms ahead: a jump is a stall to the page, whose running
// frames take at most 100 ms each.)
async function stopClock(page) {
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 50));
}

async function toDecks(page) {
  await page.locator('.alert button').tap();
  await page.locator('.alert').waitFor({state: 'detached'});
  await tap(page, 'AcceptButton', TOUCH);
  await tap(page, 'StartButton', TOUCH);
  await page.waitForFunction(() => getComputedStyle(document.querySelector('#stage [data-object="CategoriesPanel"]')).opacity === '1');
}

test('a tap on a new card counts once the read guard has passed in the page\'s time, not before', async () => {
  const app = await openApp(suite, {...PHONE, route: (page) => routeDecks(page, 'Json_ENG', [PLAIN, PLAIN, PLAIN, PLAIN])});
  try {
    const {page} = app;
    await toDecks(page);
    await tap(page, 'Category1Button', TOUCH);
    await page.waitForFunction(() => /^never /.test(document.querySelector('#stage [data-object="CardText"]')?.textContent));
    await stopClock(page);
    // A tap, and the display frame that draws what it did; `since` is the
    // page's time since the card on screen showed.
    let since = 0;
    const tapAt = async (ms) => {
      await advance(page, ms - since);
      await tap(page, 'TapArea', TOUCH);
      await advance(page, 20);
      since = ms + 20;
      return cardText(page);
    };
    // The first card, up for a second of the page's time: a tap moves on.
    const first = await cardText(page);
    const card = await tapAt(1000);
    assert.notEqual(card, first, 'a card read for a second moves on');
    // The new card came with that tap: taps before the guard has passed are
    // taken for the same tap again; one once it has passed is not.
    since = 20;
    for (const ms of [100, 300]) assert.equal(await tapAt(ms), card, `a tap ${ms} ms after the card showed is part of the last one`);
    assert.notEqual(await tapAt(READ_MS), card, `a tap ${READ_MS} ms after the card showed moves on`);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('a deck still on its way: the card screen says "Shuffling…" after a tenth of a second, then deals', async () => {
  let release;
  const held = new Promise((r) => (release = r));
  const route = (page) => page.context().route(/\/data\/Json_ENG_1\.json$/, async (r) => {
    await Promise.race([held, new Promise((w) => setTimeout(w, 15000).unref())]);
    await r.fulfill({contentType: 'application/json', body: JSON.stringify(PLAIN)});
  });
  const app = await openApp(suite, {...PHONE, route});
  try {
    const {page} = app;
    await toDecks(page);
    await stopClock(page);
    await tap(page, 'Category1Button', TOUCH);
    await advance(page, 80);
    assert.notEqual(await cardText(page), 'Shuffling…', 'not yet at 80 ms');
    await advance(page, 40);
    assert.equal(await cardText(page), 'Shuffling…', 'at 120 ms');
    release();
    await page.clock.resume();
    await page.waitForFunction(() => /^never /.test(document.querySelector('#stage [data-object="CardText"]')?.textContent));
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});
