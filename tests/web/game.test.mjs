// The whole app on a phone, as a group plays it: the first launch's alert
// and privacy notice, the roster, the decks, a game with real taps to its
// end (bottles, the next-reader panel, an own rule) and the next game.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {ROOT, bridgeView, keyboardFocused, object, pinSeed, readPause, rowShows, runUntilStill, shownOpacity, sleep, swipe, tap, test, webSuite,
  withApp} from './helpers.mjs';

const suite = webSuite();
const T = JSON.parse(fs.readFileSync(path.join(ROOT, 'data/translation.json'), 'utf8'));
const PHONE = {viewport: {width: 390, height: 844}, device: {hasTouch: true, isMobile: true}, clock: true};
const TOUCH = {touch: true};
const PORTRAIT = 0, LEFT = 1;
const CARD_TITLES = ['card_rule', 'card_never_have_i_ever_name', 'card_bottle_name', 'card_action', 'added_rules'];


// What the game panel shows, in one look at the page.
function readGame(page) {
  return page.evaluate(() => {
    const el = (n) => document.querySelector(`#stage [data-object="${n}"]`);
    const seen = (n) => {
      let a = 1;
      for (let e = el(n); e && e.id !== 'stage'; e = e.parentElement) a *= parseFloat(getComputedStyle(e).opacity);
      return el(n) ? a : 0;
    };
    const text = (n) => (el(n) ? el(n).textContent : '');
    const s = {
      title: text('CardTitle'), text: text('CardText'), subtitle: text('CardSubtitle'),
      titleShown: seen('CardTitle') > 0.5, textShown: seen('CardText') > 0.5,
      bottle: seen('Bottle') > 0.5, bottleTurn: el('Bottle').style.transform,
      next: seen('NextPlayer') > 0.5, rule: seen('addRulePanel') > 0.5, end: seen('EndGame') > 0.5,
    };
    s.sig = JSON.stringify([s.title, s.text, s.subtitle, s.textShown, s.bottle, s.next, s.rule, s.end]);
    return s;
  });
}

// Polls the page until `ok` holds for what it shows.
async function until(page, ok, what, timeout = 3000) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = await readGame(page);
    if (ok(s)) return s;
    if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${what}; the page shows ${s.sig}`);
    await sleep(15);
  }
}

async function shown(page, name, nth = 0) {
  return (await object(page, name).count()) > nth && (await shownOpacity(page, name, nth)) > 0.5;
}

// The launch: the disclaimer first, then the privacy notice, never both at once.
async function answerLaunch(page, lang, answer) {
  const dialog = page.locator('[role="dialog"]');
  await dialog.waitFor();
  assert.equal(await dialog.locator('p').textContent(), T[lang].disclaimer);
  assert.equal(await shown(page, 'PrivacyNotice'), false, 'the notice waits behind the alert');
  await dialog.locator('button').tap();
  await dialog.waitFor({state: 'detached'});
  await page.waitForFunction(() => {
    const n = document.querySelector('#stage [data-object="PrivacyNotice"]');
    return n && getComputedStyle(n).opacity === '1';
  });
  const labels = {en: ['Continue', 'No'], fr: ['Continuer', 'Non']}[lang];
  assert.deepEqual([await object(page, 'AcceptButton').textContent(), await object(page, 'RefuseButton').textContent()], labels);
  await tap(page, answer, TOUCH);
  await page.waitForFunction(() => !document.querySelector('#stage [data-object="PrivacyNotice"]') ||
    getComputedStyle(document.querySelector('#stage [data-object="PrivacyNotice"]')).opacity === '0');
}

function rosterNames(page) {
  return object(page, 'NameText').evaluateAll((els) => els.map((e) => e.textContent));
}

// Types a row's name; Enter then moves to the next row, or after the last
// one closes the keyboard and puts the focus on Start.
async function typeName(page, row, name, {last = false} = {}) {
  assert.equal(await keyboardFocused(page), true, `the keyboard opens for row ${row + 1}`);
  await page.keyboard.type(name, {delay: 20});
  // The row follows the field frame by frame.
  await rowShows(page, row, name);
  await page.keyboard.press('Enter');
  assert.equal(await keyboardFocused(page), !last, last ? 'Enter on the last row closes the keyboard' : 'Enter opens the next row');
  if (last) assert.equal(await page.evaluate(() => document.activeElement?.dataset.object), 'StartButton');
}

async function enterPlayers(page, names) {
  await tap(page, 'NameField', TOUCH);  // a tap on the name opens it
  await typeName(page, 0, names[0]);
  await typeName(page, 1, names[1], {last: true});
  await tap(page, 'AddPlayerButton', TOUCH);
  await page.waitForFunction(() => document.querySelectorAll('#stage [data-object="NameText"]').length === 3);
  await typeName(page, 2, names[2], {last: true});
  assert.deepEqual(await rosterNames(page), names);
}

// Swipes the deck pager to the page of the given category button.
async function showCategory(page, n) {
  const page1 = n <= 2 ? 0 : 1;  // two decks a page
  const pager = await object(page, 'Pager').boundingBox();
  for (let k = 0; k < page1; k++) {
    const y = pager.y + pager.height / 2;
    await swipe(page, [pager.x + pager.width * 0.85, y], [pager.x + pager.width * 0.15, y]);
  }
  await page.waitForFunction((want) => document.querySelector('#stage [data-object="PageIndex"] .pic')
    .classList.contains('p-page' + want), String(page1 + 1));
  // The page snaps into place once the finger is up.
  await page.waitForFunction((name) => {
    const r = document.querySelector(`#stage [data-object="${name}"]`).getBoundingClientRect();
    return r.left >= 0 && r.right <= innerWidth;
  }, `Category${n}Button`);
}

async function addOwnRule(page, rule) {
  await tap(page, 'AddRuleButton', TOUCH);
  await until(page, (s) => s.rule, 'the rule panel');
  await tap(page, 'RuleField', TOUCH);
  assert.equal(await keyboardFocused(page), true);
  await page.keyboard.type(rule, {delay: 10});
  await page.waitForFunction((r) => document.querySelector('#stage [data-object="RuleText"]').textContent === r, rule);
  await page.keyboard.press('Enter');
  await tap(page, 'StoreRuleButton', TOUCH);
  await until(page, (s) => !s.rule, 'the rule panel to close');
}

// Spins the bottle on screen, waits until it is at rest and reveals the card.
async function spinBottle(page, lang) {
  const before = await readGame(page);
  assert.equal(before.title, T[lang].card_bottle_name);
  assert.equal(before.textShown, false, 'the text waits for the bottle');
  await readPause(page);
  await tap(page, 'TapArea', TOUCH);
  const s = await until(page, (x) => x.bottleTurn !== before.bottleTurn, 'the bottle to turn');
  assert.equal(s.titleShown, false, 'the title makes way for the spinning bottle');
  await runUntilStill(page, async () => (await readGame(page)).bottleTurn, {what: 'the bottle to come to rest'});
  await tap(page, 'TapArea', TOUCH);
  return until(page, (x) => !x.bottle && x.textShown && x.titleShown, 'the card under the bottle');
}

// Plays with taps until the end-of-game panel shows; returns what was seen.
async function playToTheEnd(page, {lang, rule}) {
  const seen = {titles: new Set(), texts: [], bottles: 0, nextPlayer: 0, ownRule: 0};
  const note = (s) => {
    seen.titles.add(s.title);
    seen.texts.push(s.text);
    if (s.title === T[lang].added_rules && s.text === rule) seen.ownRule++;
  };
  let s = await readGame(page);
  for (let step = 0; !s.end; step++) {
    assert.ok(step < 250, 'the game ends within 250 steps');
    if (s.next) {
      seen.nextPlayer++;
      await readPause(page);  // the panel takes no tap at first
      await tap(page, 'NextPlayerClose', TOUCH);
      s = await until(page, (x) => !x.next, 'the next-reader panel to close');
      continue;
    }
    if (s.bottle) {
      seen.bottles++;
      s = await spinBottle(page, lang);
    }
    note(s);
    if (step === 2) await addOwnRule(page, rule);
    const prev = s.sig;
    await readPause(page);
    await tap(page, 'TapArea', TOUCH);
    s = await until(page, (x) => x.sig !== prev, 'the next card');
  }
  return seen;
}

async function visibleEndCategories(page) {
  const out = [];
  for (let n = 1; n <= 4; n++) if (await shown(page, `EndCategory${n}`)) out.push(n);
  return out;
}

const RUNS = [
  {label: 'English', locale: 'en-US', query: '', lang: 'en', seed: 7, names: ['Ana', 'Bruno', 'Chris'], category: 2, next: 1,
    rule: 'Whoever laughs drinks'},
  {label: 'French from the browser', locale: 'fr-FR', query: '', lang: 'fr', seed: 11, names: ['Zoé', 'Léon', 'Maëlle'],
    category: 3, next: 4, rule: 'Qui rit boit'},
  {label: 'French from ?lang=fr', locale: 'en-US', query: 'lang=fr', lang: 'fr', seed: 23, names: ['Inès', 'Hugo', 'Noé'],
    category: 4, next: 2, rule: 'On trinque à gauche'},
];

for (const run of RUNS) {
  test(`a whole game on a phone (${run.label}): roster, deck, cards to the end, and the next game`, async () => {
    await withApp(suite, {...PHONE, query: run.query, locale: run.locale, init: [pinSeed, run.seed]}, async ({page}) => {
      const t = T[run.lang];
      await answerLaunch(page, run.lang, 'AcceptButton');
      assert.equal(await object(page, 'StartButton').locator('[data-object="Text1"]').textContent(), t['home-button']);
      await enterPlayers(page, run.names);

      await tap(page, 'StartButton', TOUCH);
      await page.waitForFunction(() => getComputedStyle(document.querySelector('#stage [data-object="CategoriesPanel"]')).opacity === '1');
      await showCategory(page, run.category);
      await tap(page, `Category${run.category}Button`, TOUCH);

      // The game is landscape: the portrait phone shows it on a turned stage.
      const first = await until(page, (s) => s.titleShown && s.title !== '', 'the first card');
      assert.deepEqual(await bridgeView(page).then((v) => [v.requested, v.rotation]), [LEFT, 90]);
      assert.equal(first.end, false);

      const seen = await playToTheEnd(page, {lang: run.lang, rule: run.rule});
      const cards = seen.texts.join('\n');
      for (const name of run.names) assert.ok(cards.includes(name), `${name} is named on a card`);
      assert.doesNotMatch(cards, /xx[123]/, 'every placeholder was given a name');
      assert.ok(seen.bottles >= 1, 'a bottle was spun');
      assert.equal(seen.nextPlayer, 3, 'the next reader is called at cards 10, 30 and 50');
      assert.ok(seen.ownRule >= 1, 'the own rule came up as a card');
      const titles = new Set(CARD_TITLES.map((k) => t[k]).concat(['']));  // a rule's end card has no title
      for (const title of seen.titles) assert.ok(titles.has(title), `card title "${title}" is in ${run.lang}`);
      if (run.lang === 'fr') assert.ok(seen.titles.has("Je n’ai jamais"), 'a never-have-I-ever card came up');

      // The end: portrait again, the three other decks on offer.
      assert.equal(await object(page, 'EndTitle').textContent(), t.end_game);
      assert.deepEqual(await bridgeView(page).then((v) => [v.requested, v.rotation]), [PORTRAIT, 0]);
      const offered = await visibleEndCategories(page);
      assert.deepEqual(offered, [1, 2, 3, 4].filter((n) => n !== run.category));
      assert.ok(offered.includes(run.next));
      await readPause(page);  // nor does the end menu
      await tap(page, `EndCategory${run.next}`, TOUCH);
      const again = await until(page, (s) => !s.end && s.titleShown && s.title !== '', 'the next game');
      assert.ok(titles.has(again.title));
      assert.deepEqual(await bridgeView(page).then((v) => [v.requested, v.rotation]), [LEFT, 90]);
    });
  });
}

test('the privacy answer outlives a reload; the tab keeps the roster for a reload, and a new tab starts empty', async () => {
  await withApp(suite, {...PHONE, query: ''}, async (app) => {
    const {page} = app;
    await answerLaunch(page, 'en', 'RefuseButton');
    await tap(page, '1', {...TOUCH, nth: 1});
    await typeName(page, 0, 'Ana');
    await page.keyboard.press('Escape');
    await page.reload();
    await page.waitForFunction(() => window.clinkoBridge && window.clinkoBridge.view().frames > 0);
    // The page may draw the kept rows over a few frames.
    await page.waitForFunction(() => document.querySelectorAll('#stage [data-object="NameText"]').length >= 2);
    assert.deepEqual(await rosterNames(page), ['Ana', '']);
    assert.equal(await page.locator('[role="dialog"]').count(), 0, 'the disclaimer once a tab: not again on a reload');
    assert.equal(await shown(page, 'PrivacyNotice'), false);
    const stored = await page.evaluate(() => ({
      keys: Object.keys(localStorage), prefs: localStorage.getItem('clinko.prefs'),
      session: Object.keys(sessionStorage), cookie: document.cookie,
    }));
    assert.deepEqual(stored, {keys: ['clinko.prefs'], prefs: 'clinko-prefs 1\nShowPersonalizedAds=0\nend\n',
      session: ['clinko.session'], cookie: ''});
    // Another tab of the same browser: the answer, but not the roster.
    const other = await app.context.newPage();
    await other.goto(page.url());
    await other.locator('[role="dialog"] button').tap();
    await other.waitForFunction(() => document.querySelectorAll('#stage [data-object="NameText"]').length >= 2);
    assert.deepEqual(await rosterNames(other), ['', '']);
    assert.equal(await shown(other, 'PrivacyNotice'), false);
  });
});
