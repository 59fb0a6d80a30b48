// The end menu's recap of the game that ended, in each language, on a deck
// of a few cards (the game ends when they run out): how many cards, the rule
// that ran longest, the player named most, the deck suggested next; on a
// phone and a tablet it stays clear of the deck buttons and the menu button.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {ROOT, object, opacityOf, openApp, passLaunch, readPause, routeDecks, rowShows, runUntil, tap, test,
  webSuite} from './helpers.mjs';

const suite = webSuite();
const T = JSON.parse(fs.readFileSync(path.join(ROOT, 'data/translation.json'), 'utf8'));
const FILES = {en: 'Json_ENG', fr: 'Json_FR'};
const TOUCH = {touch: true};
const NAMES = ['Ana', 'Ben'];
const DECK = {Never_Have_I_Ever: ['Never have I ever sung for xx1', 'xx1 has never danced', 'Never have I ever slept in'],
  Rule: ['Hands up, xx1', 'Hands down']};

const look = (page) => page.evaluate(`(() => {
  const el = (n) => document.querySelector('#stage [data-object="' + n + '"]');
  const shown = (n) => !!el(n) && (${opacityOf})(el(n)) > 0.5;
  return {text: el('CardText').textContent, end: shown('EndGame'), recap: el('EndRecap').textContent};
})()`);

const boxes = (page) => page.evaluate(`(() => {
  const box = (n) => { const r = document.querySelector('#stage [data-object="' + n + '"]').getBoundingClientRect();
    return {top: r.top, bottom: r.bottom}; };
  const shown = [1, 2, 3, 4].filter((n) => (${opacityOf})(document.querySelector('#stage [data-object="EndCategory' + n + '"]')) > 0.5);
  return {recap: box('EndRecap'), decks: shown.map((n) => box('EndCategory' + n)), menu: box('EndMenuButton')};
})()`);

const fill = (s, values) => Object.entries(values).reduce((t, [k, v]) => t.replace(`{${k}}`, v), s);

for (const lang of ['en', 'fr']) {
  for (const [device, viewport] of [['phone', {width: 360, height: 640}], ['tablet', {width: 820, height: 1180}]]) {
    test(`the end menu recaps the game (${lang}, ${device})`, async () => {
      const app = await openApp(suite, {viewport, device: {hasTouch: true, isMobile: true}, clock: true,
        query: lang === 'fr' ? 'lang=fr' : '', route: (page) => routeDecks(page, FILES[lang], [DECK, DECK, DECK, DECK])});
      try {
        const {page} = app;
        await passLaunch(page, {touch: true});
        await tap(page, 'NameField', TOUCH);
        for (const [row, name] of NAMES.entries()) {
          await page.keyboard.type(name, {delay: 10});
          await rowShows(page, row, name);
          await page.keyboard.press('Enter');
        }
        await readPause(page);
        await tap(page, 'StartButton', TOUCH);
        await readPause(page);
        await tap(page, 'Category1Button', TOUCH);
        await runUntil(page, async () => (await look(page)).text !== '', {what: 'the first card'});

        // Each card: what it named, and when the rule came.
        const named = {Ana: 0, Ben: 0};
        let cards = 0, rule = null, s = await look(page);
        for (let step = 0; !s.end; step++) {
          assert.ok(step < 20, 'the game ends within 20 cards');
          cards++;
          for (const n of NAMES) if (s.text.includes(n)) named[n]++;
          if (s.text.startsWith('Hands up')) rule = {text: s.text, at: cards};
          const before = s.text;
          await readPause(page);
          await tap(page, 'TapArea', TOUCH);
          await runUntil(page, async () => (s = await look(page)).end || s.text !== before, {what: 'the next card'});
        }
        await runUntil(page, async () => (await look(page)).recap !== '', {what: 'the recap'});
        const t = T[lang];
        const most = named.Ben > named.Ana ? 'Ben' : 'Ana';
        const lines = s.recap.split('\n');
        assert.equal(lines[0], fill(t.recap_cards, {n: cards}), s.recap);
        assert.ok(rule, 'the rule came up');
        assert.match(lines[1], new RegExp('^' + fill(t.recap_longest, {rule: rule.text, n: '\\d+'}).replace(/[()]/g, '\\$&') + '$'));
        assert.equal(lines[2], fill(t.recap_named, {name: most, n: named[most]}) + ' · ' + fill(t.recap_next, {deck: t.category2}));

        const b = await boxes(page);
        assert.equal(b.decks.length, 3);
        for (const d of b.decks) assert.ok(b.recap.top >= d.bottom || b.recap.bottom <= d.top, `recap ${JSON.stringify(b)}`);
        assert.ok(b.recap.bottom <= b.menu.top, `recap above the menu button ${JSON.stringify(b)}`);
        if (process.env.CLINKO_SHOTS) await page.screenshot({path: path.join(process.env.CLINKO_SHOTS, `recap-${lang}-${device}.png`)});
        assert.deepEqual(app.errors, []);
      } finally {
        await app.close();
      }
    });
  }
}
