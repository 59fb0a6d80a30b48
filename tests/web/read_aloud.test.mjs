// The card read aloud through the device's speech synthesis, replaced here
// by a stand-in that lists its voices and records what it was asked to say:
// the speaker reads the card in its language, the every-card setting reads
// each new card and is still on after a reload; with no voice for the
// language the controls are not there.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {ROOT, openApp, pinSeed, readPause, rowShows, shownOpacity, tap, test, waitForStart, webSuite} from './helpers.mjs';

const suite = webSuite();
const T = JSON.parse(fs.readFileSync(path.join(ROOT, 'data/translation.json'), 'utf8'));
const PHONE = {viewport: {width: 390, height: 844}, device: {hasTouch: true, isMobile: true}};
const TOUCH = {touch: true};

// Runs in the page before its scripts: a speech engine with the given voices.
function stubSpeech(langs) {
  window.spoken = [];
  const voices = langs.map((lang) => ({lang, name: lang, localService: true, default: false, voiceURI: lang}));
  voices.push({lang: 'fr-CA', name: 'network', localService: false, default: false, voiceURI: 'net'});
  const listeners = [];
  class Utterance {
    constructor(text) { this.text = text; }
  }
  const engine = {
    getVoices: () => (langs.length ? voices : voices.slice(-1)),
    speak: (u) => window.spoken.push({text: u.text, lang: u.lang, voice: u.voice.name}),
    cancel: () => {},
    addEventListener: (type, fn) => listeners.push(fn),
  };
  Object.defineProperty(window, 'speechSynthesis', {value: engine, configurable: true});
  window.SpeechSynthesisUtterance = Utterance;
}

const card = (page) => page.evaluate(() => {
  const el = (n) => document.querySelector(`#stage [data-object="${n}"]`);
  return {title: el('CardTitle').textContent, text: el('CardText').textContent};
});
const spoken = (page) => page.evaluate(() => window.spoken);

async function startGame(page) {
  const alert = page.locator('.alert button');
  await alert.waitFor();
  await alert.tap();
  await tap(page, 'AcceptButton', TOUCH);
  for (const [row, name] of ['Zoé', 'Ben'].entries()) {
    await tap(page, String(row + 1), {...TOUCH, nth: 1});
    await page.waitForFunction(() => document.activeElement?.id === 'keyboard');
    await page.keyboard.insertText(name);
    await rowShows(page, row, name);
    await page.keyboard.press('Enter');
  }
  await tap(page, 'StartButton', TOUCH);
  await page.waitForFunction(() => document.querySelector('#stage [data-object="Category1Button"]'));
  await readPause();
  await tap(page, 'Category1Button', TOUCH);
  await page.waitForFunction(() => document.querySelector('#stage [data-object="CardTitle"]')?.textContent);
  await readPause();
}

// A next card that is not a bottle (the bottle's text comes after its spin).
async function nextCard(page) {
  const before = await card(page);
  await tap(page, 'TapArea', TOUCH);
  await page.waitForFunction(([t, x]) => {
    const el = (n) => document.querySelector(`#stage [data-object="${n}"]`);
    return el('CardTitle').textContent !== t || el('CardText').textContent !== x;
  }, [before.title, before.text]);
  await readPause();
}

test('the speaker reads the card, every card once the setting is on, and the setting outlives a reload, in both languages', async () => {
  for (const lang of ['en', 'fr']) {
    const app = await openApp(suite, {...PHONE, query: `lang=${lang}`, init: [pinSeed, 5],
      route: (page) => page.addInitScript(stubSpeech, ['en-GB', 'fr-FR'])});
    try {
      const {page} = app;
      await startGame(page);
      assert.equal(await shownOpacity(page, 'SpeakerButton'), 1);
      const speaker = page.locator('#stage [data-object="SpeakerButton"]');
      assert.equal(await speaker.getAttribute('aria-label'), T[lang].a11y_read_aloud);
      assert.deepEqual(await spoken(page), [], 'nothing read unasked');

      await tap(page, 'SpeakerButton', TOUCH);
      await page.waitForFunction(() => window.spoken.length === 1);
      const c = await card(page);
      const [said] = await spoken(page);
      assert.equal(said.lang, lang === 'fr' ? 'fr-FR' : 'en-GB', 'a voice of the device in the card\'s language');
      assert.ok(said.text.includes(c.text) && said.text.startsWith(c.title.replace(/\s+$/, '')), `${said.text} / ${c.title} ${c.text}`);

      await tap(page, 'EveryCardButton', TOUCH);
      const every = page.locator('#stage [data-object="EveryCardButton"]');
      await page.waitForFunction((want) => document.querySelector('#stage [data-object="EveryCardButton"]')
        .getAttribute('aria-label') === want, T[lang].a11y_read_every_on);
      await page.waitForFunction(() => window.spoken.length === 2);  // the card on screen, once more
      await readPause();
      for (let i = 0; i < 3; i++) {
        const n = (await spoken(page)).length;
        await nextCard(page);
        await page.waitForFunction((k) => window.spoken.length === k + 1, n);
        const now = await card(page);
        const last = (await spoken(page)).at(-1).text;
        if (now.text) assert.ok(last.includes(now.text), `${last} reads ${now.text}`);
      }

      // Kept on the device: still on after a reload.
      await page.reload();
      await waitForStart(page);
      await page.evaluate(() => { window.spoken = []; });
      const alert = page.locator('.alert button');
      await page.waitForFunction(() => document.querySelector('.alert button'), null, {timeout: 5000}).then(
        () => alert.tap(), () => {});
      await page.waitForFunction(() => document.querySelector('#stage [data-object="CardTitle"]')?.textContent);
      assert.equal(await every.getAttribute('aria-label'), T[lang].a11y_read_every_on);
      await readPause();
      await nextCard(page);
      await page.waitForFunction(() => window.spoken.length >= 1);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  }
});

test('without a voice of its own for the language the device shows no speaker', async () => {
  // An English voice, and a French one that reads over the network.
  const app = await openApp(suite, {...PHONE, query: 'lang=fr', init: [pinSeed, 5],
    route: (page) => page.addInitScript(stubSpeech, ['en-US'])});
  try {
    const {page} = app;
    await startGame(page);
    assert.equal(await page.locator('#stage [data-object="SpeakerButton"]').count(), 0);
    assert.equal(await page.locator('#stage [data-object="EveryCardButton"]').count(), 0);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});
