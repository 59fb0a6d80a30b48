// A reload keeps the whole game, the rules-in-force drawer with it, and Undo
// takes a card back: four names, Party Time, an own rule, play to the first
// new rule, reload; then a card on and back, in both languages.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {ROOT, openApp, pinSeed, readPause, rowShows, tap, test, waitForStart, webSuite} from './helpers.mjs';

const suite = webSuite();
const T = JSON.parse(fs.readFileSync(path.join(ROOT, 'data/translation.json'), 'utf8'));
const PHONE = {viewport: {width: 390, height: 844}, device: {hasTouch: true, isMobile: true}};
const TOUCH = {touch: true};
const OWN = {en: 'Nobody may say the word drink', fr: 'Personne ne dit le mot boire'};
// The card ignores a tap this soon after it showed (a double tap): the one
// wait that is a length of time.

// Whether the object shows as the player sees it (its opacity times its
// ancestors'); runs in the page, so it stands alone.
function seenIn([name, want]) {
  const el = document.querySelector(`#stage [data-object="${name}"]`);
  let a = el ? 1 : 0;
  for (let e = el; e && e.id !== 'stage'; e = e.parentElement) {
    const st = getComputedStyle(e);
    if (st.visibility === 'hidden' || st.display === 'none') a = 0;
    a *= parseFloat(st.opacity);
  }
  return (a > 0.5) === want;
}
const isShown = (page, name) => page.evaluate(seenIn, [name, true]);
const waitShown = (page, name, on = true, timeout = 15000) => page.waitForFunction(seenIn, [name, on], {timeout});

function readGame(page) {
  return page.evaluate(() => {
    const el = (n) => document.querySelector(`#stage [data-object="${n}"]`);
    return {
      title: el('CardTitle').textContent, text: el('CardText').textContent, toggle: el('RulesToggle').textContent,
      rows: [...document.querySelectorAll('#stage [data-object="RuleRow"]')].map((r) => [
        r.querySelector('[data-object="RuleRowText"]').textContent,
        r.querySelector('[data-object="RuleRowStatus"]').textContent]),
      undo: {label: el('UndoButton').getAttribute('aria-label'), disabled: el('UndoButton').getAttribute('aria-disabled')},
    };
  });
}

// The drawer's rows, opened and closed again.
async function drawerRows(page) {
  await tap(page, 'RulesToggle', TOUCH);
  await waitShown(page, 'RulesDrawer');
  await page.waitForFunction(() => document.querySelectorAll('#stage [data-object="RuleRow"]').length > 0);
  const {rows} = await readGame(page);
  await tap(page, 'RulesToggle', TOUCH);
  await waitShown(page, 'RulesDrawer', false);
  return rows;
}

async function typeName(page, row, name) {
  await (row < 2 ? tap(page, String(row + 1), {...TOUCH, nth: 1}) : tap(page, 'AddPlayerButton', TOUCH));
  await page.waitForFunction(() => document.activeElement?.id === 'keyboard');
  await page.keyboard.insertText(name);
  await rowShows(page, row, name);
  await page.keyboard.press('Enter');
}

async function addOwnRule(page, rule) {
  await tap(page, 'AddRuleButton', TOUCH);
  await waitShown(page, 'addRulePanel');
  await tap(page, 'RuleField', TOUCH);
  await page.waitForFunction(() => document.activeElement?.id === 'keyboard');
  await page.keyboard.insertText(rule);
  await page.waitForFunction((r) => document.querySelector('#stage [data-object="RuleText"]').textContent === r, rule);
  await page.keyboard.press('Enter');
  await tap(page, 'StoreRuleButton', TOUCH);
  await waitShown(page, 'addRulePanel', false);
}

// One tap on, as a player who has read the card: the next-player panel
// closed, a bottle spun (it stops by itself), or the next card.
async function nextCard(page, lang) {
  await readPause(page);  // past the read guard, on the page's clock
  if (await isShown(page, 'NextPlayer')) {
    await tap(page, 'NextPlayerClose', TOUCH);
    await waitShown(page, 'NextPlayer', false);
    return;
  }
  const before = await readGame(page);
  await tap(page, 'TapArea', TOUCH);
  if (before.title === T[lang].card_bottle_name) {
    await waitShown(page, 'Bottle', false);
    return;
  }
  await page.waitForFunction(([title, text]) => {
    const el = (n) => document.querySelector(`#stage [data-object="${n}"]`);
    return el('CardTitle').textContent !== title || el('CardText').textContent !== text;
  }, [before.title, before.text]);
}

// The launch alert the page shows on a visit (dismissed), then the game.
async function backToGame(page) {
  const alert = page.locator('.alert button');
  await page.waitForFunction(() => document.querySelector('.alert button'), null, {timeout: 5000}).then(
    () => alert.tap(), () => {});  // (a page that no longer shows it on a reload in the same tab)
  await alert.waitFor({state: 'detached'});
  await waitShown(page, 'GamePanel');
}

test('a reload keeps the own rule and the running rule\'s text in the drawer; Undo takes a card back, in both languages', async () => {
  for (const lang of ['en', 'fr']) {
    const app = await openApp(suite, {...PHONE, query: `lang=${lang}`, init: [pinSeed, 11], clock: true});
    try {
      const {page} = app;
      const alert = page.locator('.alert button');
      await alert.waitFor();
      await alert.tap();
      await tap(page, 'AcceptButton', TOUCH);
      await waitShown(page, 'PrivacyNotice', false);
      for (const [i, n] of ['Ana', 'Ben', 'Chloé', 'Dan'].entries()) await typeName(page, i, n);
      await tap(page, 'StartButton', TOUCH);
      await waitShown(page, 'CategoriesPanel');
      await tap(page, 'Category2Button', TOUCH);
      await waitShown(page, 'GamePanel');
      await page.waitForFunction(() => document.querySelector('#stage [data-object="CardTitle"]').textContent !== '');
      await addOwnRule(page, OWN[lang]);

      // On to the first new rule (with no bottle waiting on top of it).
      let s = await readGame(page);
      for (let k = 0; k < 60 && (s.title !== T[lang].card_rule || (await isShown(page, 'NextPlayer'))); k++) {
        await nextCard(page, lang);
        s = await readGame(page);
      }
      assert.equal(s.title, T[lang].card_rule, `${lang}: a new rule within 60 taps`);
      const rule = s.text;
      assert.equal(s.toggle, `${T[lang].rules_button} · 2`);
      const rows = await drawerRows(page);
      assert.deepEqual(rows.map((r) => r[0]).sort(), [rule, OWN[lang]].sort());

      await page.reload();
      await waitForStart(page);
      await backToGame(page);
      await page.waitForFunction((t) => document.querySelector('#stage [data-object="CardText"]').textContent === t, rule);
      s = await readGame(page);
      assert.equal(s.toggle, `${T[lang].rules_button} · 2`, `${lang}: both entries after the reload`);
      assert.deepEqual(await drawerRows(page), rows, `${lang}: the own rule and the running rule's own text`);
      assert.equal(s.undo.label, T[lang].a11y_undo);
      assert.equal(s.undo.disabled, 'true', 'nothing to take back after a reload');

      // A card on, then Undo: the rule card and its drawer again.
      await nextCard(page, lang);
      await page.waitForFunction(() => !document.querySelector('#stage [data-object="UndoButton"]').hasAttribute('aria-disabled'));
      await tap(page, 'UndoButton', TOUCH);
      await page.waitForFunction((t) => document.querySelector('#stage [data-object="CardText"]').textContent === t, rule);
      s = await readGame(page);
      assert.equal(s.title, T[lang].card_rule);
      assert.equal(s.toggle, `${T[lang].rules_button} · 2`);
      assert.deepEqual(await drawerRows(page), rows, `${lang}: the drawer as it was`);
      await page.waitForFunction(() => document.querySelector('#stage [data-object="UndoButton"]').getAttribute('aria-disabled') === 'true');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  }
});
