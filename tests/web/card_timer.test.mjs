// A timed card's countdown on the page's clock, with a deck of timed cards
// (tests/fixtures/timer): the ring waits for its tap, counts down, stands
// still behind the question before leaving and in a hidden tab, comes back running after a
// reload, ends with "Time!" and a vibration; at rest, before the tap and
// after the end, the page runs no animation frame and the engine no frame.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {ROOT, advance, openApp, readPause, routeDecks, runUntil, tap, test, webSuite} from './helpers.mjs';

const suite = webSuite();
const T = JSON.parse(fs.readFileSync(path.join(ROOT, 'data/translation.json'), 'utf8'));
const FILES = {en: 'Json_ENG', fr: 'Json_FR'};
const PHONE = {viewport: {width: 844, height: 390}, device: {hasTouch: true, isMobile: true}, clock: true};
const TOUCH = {touch: true};
const decks = (lang) => JSON.parse(fs.readFileSync(path.join(ROOT, `tests/fixtures/timer/${FILES[lang]}.json`), 'utf8'));

function recordPage() {
  window.__rafCalls = 0;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    window.__rafCalls++;
    cb(t);
  });
  window.__vibrations = [];
  navigator.vibrate = (ms) => window.__vibrations.push(ms) > 0;
}

const ring = (page) => page.evaluate(() => {
  const el = document.querySelector('#stage [data-object="TimerRing"]');
  const label = el.querySelector('[data-object="TimerLabel"]');
  return {text: label.textContent, color: label.querySelector('.txt > div').style.color, shown: getComputedStyle(el).opacity === '1',
    name: el.getAttribute('aria-label')};
});

async function atRest(page) {
  await advance(page, 1000);
  const look = () => page.evaluate(() => [window.__rafCalls, window.clinkoBridge.view().frames]);
  const [raf0, frames0] = await look();
  await advance(page, 5000);
  const [raf1, frames1] = await look();
  return {callbacks: raf1 - raf0, frames: frames1 - frames0};
}


for (const lang of ['en', 'fr']) {
  test(`a timed card counts down after its tap, through a pause and a reload, to its end (${lang})`, {timeout: 90000}, async () => {
    const app = await openApp(suite, {...PHONE, query: lang === 'fr' ? 'lang=fr' : '', init: recordPage,
      route: (page) => routeDecks(page, FILES[lang], decks(lang))});
    try {
      const {page} = app;
      const alert = page.locator('.alert button');
      await alert.waitFor();
      await alert.tap();
      await readPause(page);
      await tap(page, 'AcceptButton', TOUCH);
      await readPause(page);
      await tap(page, 'StartButton', TOUCH);
      await readPause(page);
      await tap(page, 'Category1Button', TOUCH);
      await runUntil(page, async () => (await ring(page)).shown, {what: 'the ring'});
      const start = T[lang].timer_start.replace('{n}', '7');
      assert.equal((await ring(page)).text, start);
      assert.equal((await ring(page)).name, start);
      assert.deepEqual(await atRest(page), {callbacks: 0, frames: 0}, 'at rest on a timed card not started');
      assert.equal((await ring(page)).text, start, 'nothing counts before the tap');

      await tap(page, 'TimerRing', TOUCH);
      await advance(page, 2100);
      assert.equal((await ring(page)).text, '5');
      assert.notEqual((await ring(page)).color, 'rgb(255, 255, 255)', 'the last five seconds are marked');
      if (process.env.CLINKO_SHOTS) await page.screenshot({path: path.join(process.env.CLINKO_SHOTS, `timer-${lang}.png`)});

      // The question before leaving holds the count.
      await readPause(page);
      await tap(page, 'LeaveButton', TOUCH);
      await advance(page, 1100);  // a second already under way may still end
      const asked = (await ring(page)).text;
      await advance(page, 3000);
      assert.equal((await ring(page)).text, asked, 'the question before leaving holds the count');
      await tap(page, 'KeepPlayingButton', TOUCH);
      await advance(page, 500);
      // So does a hidden tab.
      const visibility = (state) => page.evaluate((v) => {
        Object.defineProperty(document, 'visibilityState', {value: v, configurable: true});
        document.dispatchEvent(new Event('visibilitychange'));
      }, state);
      // (The frame the page runs as the tab hides may still take a second due.)
      await visibility('hidden');
      await advance(page, 50);
      const held = Number((await ring(page)).text);
      await advance(page, 3000);
      assert.equal(Number((await ring(page)).text), held, 'a hidden tab holds the count');
      await visibility('visible');
      await advance(page, 1100);
      const resumed = Number((await ring(page)).text);
      assert.ok(resumed < held && resumed >= held - 2, `and it goes on when the tab shows again: ${held} → ${resumed}`);

      // A reload: the count comes back, running.
      await page.reload();
      await runUntil(page, async () => page.evaluate(() => !!window.clinkoBridge?.view().frames), {what: 'the start'});
      await runUntil(page, async () => (await ring(page).catch(() => ({}))).shown, {what: 'the ring after the reload'});
      const after = Number((await ring(page)).text);
      assert.ok(after >= 1 && after <= 5, `still counting: ${after}`);
      await runUntil(page, async () => (await ring(page)).text === T[lang].timer_end, {maxMs: 8000, what: 'the end'});
      assert.deepEqual(await page.evaluate(() => window.__vibrations), [400]);
      if (process.env.CLINKO_SHOTS) await page.screenshot({path: path.join(process.env.CLINKO_SHOTS, `timer-end-${lang}.png`)});
      assert.deepEqual(await atRest(page), {callbacks: 0, frames: 0}, 'at rest after the end');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
}
