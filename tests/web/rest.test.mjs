// The page at rest: on the roster, the deck page and a card, nobody
// touching, it asks for no animation frame at all; a finger on the stage
// wakes it, and the tap is handled as ever.
import assert from 'node:assert/strict';

import {advance, readPause, shownOpacity, tap, test, webSuite, withApp} from './helpers.mjs';

const suite = webSuite();
// On the test's clock: the seconds at rest are run on it, and every frame or
// timer the page asked for in them fires.
const PHONE = {viewport: {width: 390, height: 844}, device: {hasTouch: true, isMobile: true}, clock: true};
const REST_MS = 5000;

// Counts the page's animation-frame callbacks.
function countFrames() {
  window.__rafCalls = 0;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    window.__rafCalls++;
    cb(t);
  });
}

const rafCalls = (page) => page.evaluate(() => window.__rafCalls);
const engineFrames = (page) => page.evaluate(() => window.clinkoBridge.view().frames);

// Callbacks and engine frames over REST_MS, once what the last step started
// (fades, the card's slide, labels fitted) has settled.
async function restFigures(page) {
  await page.waitForFunction(() => document.getAnimations().length === 0);
  await advance(page, 1000);
  const [raf0, frames0] = [await rafCalls(page), await engineFrames(page)];
  await advance(page, REST_MS);
  return {callbacks: (await rafCalls(page)) - raf0, frames: (await engineFrames(page)) - frames0};
}

// What the card shows: its texts and the bottle's turn. Runs in the page.
function cardLook() {
  const el = (n) => document.querySelector(`#stage [data-object="${n}"]`);
  return JSON.stringify([el('CardTitle').textContent, el('CardText').textContent, el('Bottle').style.transform]);
}

test('no animation frame at rest on the roster, the deck page and a card; a touch wakes the page', {timeout: 60000},
  async () => {
    await withApp(suite, {...PHONE, query: 'lang=en', init: countFrames}, async ({page}) => {
      const dialog = page.locator('[role="dialog"]');
      await dialog.waitFor();
      await dialog.locator('button').tap();
      await dialog.waitFor({state: 'detached'});
      await tap(page, 'AcceptButton', {touch: true});
      await page.waitForFunction(() => !document.querySelector('#stage [data-object="PrivacyNotice"]') ||
        getComputedStyle(document.querySelector('#stage [data-object="PrivacyNotice"]')).opacity === '0');
      assert.deepEqual(await restFigures(page), {callbacks: 0, frames: 0}, 'the roster');

      await tap(page, 'StartButton', {touch: true});
      await page.waitForFunction(() => getComputedStyle(document.querySelector('#stage [data-object="CategoriesPanel"]')).opacity === '1');
      assert.deepEqual(await restFigures(page), {callbacks: 0, frames: 0}, 'the deck page');

      await tap(page, 'Category1Button', {touch: true});
      await page.waitForFunction(() => document.querySelector('#stage [data-object="CardTitle"]')?.textContent);
      assert.equal(await shownOpacity(page, 'GamePanel'), 1);
      assert.deepEqual(await restFigures(page), {callbacks: 0, frames: 0}, 'a card');

      // A finger on the card, seconds after it showed: the engine's clock has
      // kept up while it slept, so the tap is no double tap, and it is
      // handled at once (the next card, or the bottle turning).
      const before = await page.evaluate(cardLook);
      const [raf0, frames0] = [await rafCalls(page), await engineFrames(page)];
      await readPause(page);
      await tap(page, 'TapArea', {touch: true});
      assert.ok((await engineFrames(page)) > frames0, 'the touch ran engine frames');
      const end = Date.now() + 2000;
      while ((await page.evaluate(cardLook)) === before) {
        assert.ok(Date.now() < end, 'the tap was handled');
        await page.waitForTimeout(15);
      }
      // The change is drawn by the frame after the call; the page's display
      // frame comes after it, so it may still be on its way.
      await page.waitForFunction((n) => window.__rafCalls > n, raf0, {timeout: 2000})
        .catch(() => assert.fail('the page draws again'));
    });
  });
