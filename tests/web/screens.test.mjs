// Screens that appear under a finger wait before they take a tap (a double
// tap on the last card starts no game), and the launch alert shows once a
// tab, never over the privacy notice.
import assert from 'node:assert/strict';

import {nextFrames, object, opacityOf, openApp, pinSeed, routeDecks, tap, test, webSuite} from './helpers.mjs';

const suite = webSuite();
const PHONE = {viewport: {width: 390, height: 844}, device: {hasTouch: true, isMobile: true}};
const TOUCH = {touch: true};

function shown(page, name) {
  return page.evaluate(`(() => {
    const el = document.querySelector('#stage [data-object=${JSON.stringify(name)}]');
    return !!el && (${opacityOf})(el) > 0.5;
  })()`);
}

const alertShows = (page) => page.evaluate(() => !!document.querySelector('.alert-backdrop:not([hidden]) .alert'));

// Runs the page's clock on by `ms` (its timers and frames with it), at
// once rather than in real time.
const pass = (page, ms) => page.clock.runFor(ms);

async function until(page, what, look, steps = 200) {
  for (let i = 0; i < steps; i++) {
    if (await look()) return;
    await pass(page, 20);
  }
  throw new Error(`${what} did not come`);
}

async function answerLaunch(page) {
  await page.locator('.alert button').tap();
  await until(page, 'the privacy notice', () => shown(page, 'PrivacyNotice'));
  await tap(page, 'AcceptButton', TOUCH);
  await until(page, 'the roster', async () => !(await shown(page, 'PrivacyNotice')));
}

// A deck of plain cards only, so that sixty of them come in as many taps.
const PLAIN = Array.from({length: 4}, (_, d) => ({Never_Have_I_Ever: Array.from({length: 90}, (_, i) => `d${d} ${i}`)}));

test('a double tap on the sixtieth card opens the end menu and starts nothing under it', async () => {
  const app = await openApp(suite, {...PHONE, query: 'lang=en', init: [pinSeed, 3], wait: false,
    route: async (page) => {
      await page.clock.install();
      await routeDecks(page, 'Json_ENG', PLAIN);
    }});
  try {
    const {page} = app;
    await until(page, 'the start', () => page.evaluate(() => !!(window.clinkoBridge && window.clinkoBridge.view().frames > 0)));
    await answerLaunch(page);
    await tap(page, 'StartButton', TOUCH);
    await until(page, 'the categories', () => shown(page, 'CategoriesPanel'));
    await tap(page, 'Category1Button', TOUCH);
    await until(page, 'the game', () => shown(page, 'GamePanel'));
    const progress = () => object(page, 'Progress').textContent();
    for (let i = 0; i < 80 && !(await progress()).startsWith('60'); i++) {
      await pass(page, 400);
      await tap(page, (await shown(page, 'NextPlayer')) ? 'NextPlayerClose' : 'TapArea', TOUCH);
      await nextFrames(page, 2);
    }
    assert.match(await progress(), /^60\b/);
    await pass(page, 400);
    const box = await object(page, 'TapArea').boundingBox();
    const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
    await page.touchscreen.tap(x, y);
    await until(page, 'the end menu', () => shown(page, 'EndGame'));
    await pass(page, 250 - 20);
    await page.touchscreen.tap(x, y);  // on the menu's middle button
    await pass(page, 500);
    assert.equal(await shown(page, 'EndGame'), true, 'still the end menu: no new game');
    assert.match(await progress(), /^60\b/);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('the launch alert shows once a tab, and never over the privacy notice', async () => {
  // Each frame of the page, from its first: whether the alert and the
  // notice both showed.
  const watch = () => {
    window.stacked = 0;
    window.alertSeen = 0;
    const look = () => {
      const a = document.querySelector('.alert-backdrop:not([hidden]) .alert');
      const n = document.querySelector('#stage [data-object="PrivacyNotice"]');
      let o = 0;
      for (let e = n; e && e.id !== 'stage'; e = e.parentElement) {
        const s = getComputedStyle(e);
        o = (o || 1) * (s.visibility === 'hidden' || s.display === 'none' ? 0 : parseFloat(s.opacity));
      }
      if (a) window.alertSeen++;
      if (a && n && o > 0.01) window.stacked++;
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  };
  const app = await openApp(suite, {...PHONE, query: 'lang=en', init: watch});
  try {
    const {page} = app;
    await page.locator('.alert button').waitFor();
    await nextFrames(page, 4);
    await page.locator('.alert button').tap();
    await page.waitForFunction(() => {
      const n = document.querySelector('#stage [data-object="PrivacyNotice"]');
      return n && getComputedStyle(n).opacity === '1';
    });
    await nextFrames(page, 4);
    assert.ok(await page.evaluate(() => window.alertSeen) > 0, 'the alert showed');
    assert.equal(await page.evaluate(() => window.stacked), 0, 'the notice and the alert never at once');
    await tap(page, 'AcceptButton', TOUCH);
    await nextFrames(page, 4);

    // A reload in the same tab: no alert.
    await page.reload();
    await page.waitForFunction(() => window.clinkoBridge && window.clinkoBridge.view().frames > 0);
    await nextFrames(page, 6);
    assert.equal(await alertShows(page), false, 'not again in the same tab');
    assert.equal(await page.evaluate(() => window.alertSeen), 0);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
  // A new tab, a new visit: the alert again.
  const again = await openApp(suite, {...PHONE, query: 'lang=en'});
  try {
    await again.page.locator('.alert button').waitFor();
    assert.equal(await alertShows(again.page), true);
  } finally {
    await again.close();
  }
});
