// Each player's switches, in each language: two players set theirs on the
// roster's sheet, then a whole game on a deck whose cards are tagged, where
// every card shown is checked against the switches and its line.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {ROOT, nextFrames, object, pinSeed, readPause, routeDecks, rowShows, runUntilStill, sleep, tap, test, webSuite, withApp}
  from './helpers.mjs';

const suite = webSuite();
const T = JSON.parse(fs.readFileSync(path.join(ROOT, 'data/translation.json'), 'utf8'));
const PHONE = {viewport: {width: 390, height: 844}, device: {hasTouch: true, isMobile: true}, clock: true};
const TOUCH = {touch: true};
const NAMES = ['Ana', 'Ben', 'Cleo', 'Dom'];
// Ana drinks no alcohol and wants no flirty cards; Ben wants no contact cards
// and is together with Cleo.
const SWITCHES = {Ana: {alcohol: false, flirty: false}, Ben: {contact: false, partner: 'Cleo'}, Cleo: {partner: 'Ben'}};

// What each card is: its tags, and whether it asks for sips. A card's text
// starts with its id ("A7"), which no name contains.
const KINDS = [
  {en: 'xx1 winks at xx2', fr: 'xx1 fait un clin d’œil à xx2', tags: ['romance']},
  {en: 'xx1 gives xx2 a back rub', fr: 'xx1 masse le dos de xx2', tags: ['contact']},
  {en: 'everyone hugs a neighbour', fr: 'tout le monde serre un voisin dans ses bras', tags: ['contact']},
  {en: 'xx1 takes a sip or sings', fr: 'xx1 boit une gorgée ou chante', tags: [], sips: true},
  {en: 'xx1, xx2 and xx3 flirt in turn', fr: 'xx1, xx2 et xx3 draguent à tour de rôle', tags: ['romance']},
  {en: 'everyone takes a sip or claps', fr: 'tout le monde boit une gorgée ou applaudit', tags: [], sips: true},
  {en: 'the table picks someone for a compliment on their looks', fr: 'la table choisit qui reçoit un compliment sur son look',
    tags: ['romance']},
];
const kindOf = new Map();
function card(lang, id, kind) {
  kindOf.set(id, KINDS[kind]);
  const k = KINDS[kind];
  return `${id} ${k[lang]}${k.tags.length ? ` {${k.tags.join(',')}}` : ''}`;
}
function taggedDeck(lang) {
  const list = (prefix, n) => Array.from({length: n}, (_, i) => card(lang, `${prefix}${i}`, i % KINDS.length));
  const rules = [];
  for (let i = 0; i < 30; i++) rules.push(card(lang, `R${i}`, i % KINDS.length), `E${i} is over`);
  const never = Array.from({length: 30}, (_, i) => {
    kindOf.set(`N${i}`, {tags: [], sips: true});  // its rule asks for a sip
    return `N${i} lost a phone at a party`;
  });
  return {Spin_the_Bottle: list('B', 3), Never_Have_I_Ever: never, Rule: rules,
    Action: list('A', 61)};
}

function readGame(page) {
  return page.evaluate(() => {
    const el = (n) => document.querySelector(`#stage [data-object="${n}"]`);
    const seen = (n) => {
      let a = 1;
      for (let e = el(n); e && e.id !== 'stage'; e = e.parentElement) a *= parseFloat(getComputedStyle(e).opacity);
      return el(n) ? a : 0;
    };
    const text = (n) => (el(n) ? el(n).textContent : '');
    const s = {title: text('CardTitle'), text: text('CardText'), note: text('CardNote'), textShown: seen('CardText') > 0.5,
      bottle: seen('Bottle') > 0.5, bottleTurn: el('Bottle').style.transform, next: seen('NextPlayer') > 0.5,
      end: seen('EndGame') > 0.5};
    s.sig = JSON.stringify([s.title, s.text, s.note, s.textShown, s.bottle, s.next, s.end]);
    return s;
  });
}

async function until(page, ok, what, timeout = 3000) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = await readGame(page);
    if (ok(s)) return s;
    if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${what}; the page shows ${s.sig}`);
    await sleep(15);
  }
}

const textOf = (page, name) => object(page, name).textContent();
// Whether an object is drawn at full opacity (`opacity` '1') or not at all ('0': gone or transparent).
const untilOpacity = (page, name, opacity) => page.waitForFunction(([n, o]) => {
  const el = document.querySelector(`#stage [data-object="${n}"]`);
  return el ? getComputedStyle(el).opacity === o : o === '0';
}, [name, opacity]);
const untilText = (page, name, want) => page.waitForFunction(([n, w]) =>
  document.querySelector(`#stage [data-object="${n}"]`)?.textContent === w, [name, want]);

async function enterNames(page) {
  await tap(page, 'NameField', TOUCH);
  for (const [row, name] of NAMES.entries()) {
    if (row >= 2) {
      await tap(page, 'AddPlayerButton', TOUCH);
      await page.waitForFunction((n) => document.querySelectorAll('#stage [data-object="NameText"]').length === n, row + 1);
    }
    await page.keyboard.type(name, {delay: 10});
    await rowShows(page, row, name);
    await page.keyboard.press('Enter');  // the next row, or Start after the last
  }
}

// Sets a player's switches on their sheet, from their row's settings button.
async function setSwitches(page, lang, name, want) {
  const t = T[lang];
  const row = NAMES.indexOf(name);
  // A row's buttons are named with its number: remove, edit, settings.
  const label = await object(page, String(row + 1)).nth(2).getAttribute('aria-label');
  assert.equal(label, lang === 'fr' ? `Réglages ${/^[AEIOU]/.test(name) ? 'd’' : 'de '}${name}` : `Settings for ${name}`);
  await tap(page, String(row + 1), {...TOUCH, nth: 2});
  await untilText(page, 'SheetTitle', name);
  for (const [key, button, state] of [['alcohol', 'AlcoholSwitch', 'AlcoholState'], ['flirty', 'FlirtySwitch', 'FlirtyState'],
    ['contact', 'ContactSwitch', 'ContactState']]) {
    if (want[key] !== false) continue;
    await tap(page, button, TOUCH);
    await untilText(page, state, t.sheet_off);
    assert.equal(await object(page, button).getAttribute('aria-label'),
      `${t[`sheet_${key}`]}${lang === 'fr' ? '\u00a0: ' : ': '}${t.sheet_off}`);
  }
  if (want.partner) {
    for (let k = 0; k < NAMES.length && (await textOf(page, 'TogetherState')) !== want.partner; k++) {
      await tap(page, 'TogetherSwitch', TOUCH);
      await sleep(60);
    }
    assert.equal(await textOf(page, 'TogetherState'), want.partner);
  }
  await tap(page, 'SheetDone', TOUCH);
  await untilOpacity(page, 'PlayerSheet', '0');
}

// The line a card must show, from what it is and whom it names.
function expectedNote(lang, kind, named) {
  const t = T[lang];
  const switches = (n) => ({alcohol: true, flirty: true, contact: true, ...SWITCHES[n]});
  const join = (names, last) => names.slice(0, -1).join(', ') + (names.length > 1 ? last : '') + names[names.length - 1];
  const out = named.length ? [] : NAMES.filter((n) => (kind.tags.includes('romance') && !switches(n).flirty) ||
    (kind.tags.includes('contact') && !switches(n).contact));
  const plays = named.length ? named : NAMES.filter((n) => !out.includes(n));
  const sober = kind.sips ? NAMES.filter((n) => plays.includes(n) && !switches(n).alcohol) : [];
  const lines = [];
  if (out.length) lines.push(t.card_not_for.replace('{names}', join(out, t.card_not_for_nor)));
  if (sober.length) lines.push(t.card_no_alcohol.replace('{names}', join(sober, t.card_no_alcohol_and)));
  return lines.join('\n');
}

// One card against the switches: whom it names, couples, and its line.
function checkCard(lang, s, tally) {
  const id = s.text.split(' ')[0];
  const kind = kindOf.get(id);
  if (!kind) return assert.equal(s.note, '', `no line on a rule's stop card: ${s.text}`);
  assert.doesNotMatch(s.text, /[{}]/, 'no tag is ever shown');
  const named = NAMES.filter((n) => new RegExp(`\\b${n}\\b`).test(s.text.slice(id.length)));
  if (kind.tags.includes('romance')) assert.ok(!named.includes('Ana'), `a flirty card names Ana: ${s.text}`);
  if (kind.tags.includes('contact')) assert.ok(!named.includes('Ben'), `a contact card names Ben: ${s.text}`);
  if (kind.tags.includes('romance') && named.length >= 2 && (named.includes('Ben') || named.includes('Cleo'))) {
    assert.deepEqual(named.sort(), ['Ben', 'Cleo'], `a flirty card splits Ben and Cleo: ${s.text}`);
    tally.couple++;
  }
  const want = expectedNote(lang, kind, named);
  assert.equal(s.note, want, `the line on: ${s.text}`);
  if (want) tally.lines.add(want);
  tally.cards++;
}

async function spinBottle(page, lang) {
  const before = await readGame(page);
  assert.equal(before.title, T[lang].card_bottle_name);
  await readPause(page);
  await tap(page, 'TapArea', TOUCH);
  await until(page, (x) => x.bottleTurn !== before.bottleTurn, 'the bottle to turn');
  await runUntilStill(page, async () => (await readGame(page)).bottleTurn, {what: 'the bottle to come to rest'});
  await tap(page, 'TapArea', TOUCH);
  return until(page, (x) => !x.bottle && x.textShown, 'the card under the bottle');
}

for (const lang of ['en', 'fr']) {
  test(`players' switches in ${lang}: the sheet, then a whole game where every card follows them`, async () => {
    const deck = taggedDeck(lang);
    const file = lang === 'fr' ? 'Json_FR' : 'Json_ENG';
    await withApp(suite, {...PHONE, query: lang === 'fr' ? 'lang=fr' : '', init: [pinSeed, 5],
      route: (page) => routeDecks(page, file, [deck, deck, deck, deck])}, async ({page}) => {
      const dialog = page.locator('[role="dialog"]');
      await dialog.waitFor();
      await dialog.locator('button').tap();
      await dialog.waitFor({state: 'detached'});
      await tap(page, 'AcceptButton', TOUCH);
      await untilOpacity(page, 'PrivacyNotice', '0');
      // Tab goes from control to control; the hidden field the keyboard types into is none of them.
      const stops = [];
      for (let k = 0; k < 14; k++) {
        await page.keyboard.press('Tab');
        stops.push(await page.evaluate(() => document.activeElement?.id || document.activeElement?.dataset.object || ''));
      }
      assert.ok(!stops.includes('keyboard'), `Tab stops: ${stops.join(', ')}`);
      assert.ok(stops.includes('NameField'), `a row's name is a Tab stop: ${stops.join(', ')}`);
      await enterNames(page);
      await setSwitches(page, lang, 'Ana', SWITCHES.Ana);
      await setSwitches(page, lang, 'Ben', SWITCHES.Ben);
      // The rows with something set carry a mark, and say nothing more.
      const marks = await object(page, 'SettingsMark').evaluateAll((els) => els.map((e) => getComputedStyle(e).opacity));
      assert.deepEqual(marks, ['1', '1', '1', '0']);

      await tap(page, 'StartButton', TOUCH);
      await untilOpacity(page, 'CategoriesPanel', '1');
      await tap(page, 'Category1Button', TOUCH);
      let s = await until(page, (x) => x.title !== '' && !x.end, 'the first card');
      const tally = {cards: 0, couple: 0, lines: new Set()};
      for (let step = 0; !s.end; step++) {
        assert.ok(step < 250, 'the game ends within 250 steps');
        if (s.next) {
          // The panel takes no tap for its first moments: it came under a finger.
          await readPause(page);
          await tap(page, 'NextPlayerClose', TOUCH);
          s = await until(page, (x) => !x.next, 'the next-reader panel to close');
          continue;
        }
        if (s.bottle) s = await spinBottle(page, lang);
        // The line is written in the frame after the card's.
        await nextFrames(page, 3);
        s = await readGame(page);
        checkCard(lang, s, tally);
        const prev = s.sig;
        await readPause(page);
        await tap(page, 'TapArea', TOUCH);
        s = await until(page, (x) => x.sig !== prev, 'the next card');
      }
      assert.ok(tally.cards >= 55, `a whole game: ${tally.cards} cards checked`);
      const t = T[lang];
      const kinds = [...tally.lines].join('\n');
      assert.ok(kinds.includes(t.card_not_for.replace('{names}', 'Ana')), 'a flirty card for the table left Ana out');
      assert.ok(kinds.includes(t.card_not_for.replace('{names}', 'Ben')), 'a contact card for the table left Ben out');
      assert.ok(kinds.includes(t.card_no_alcohol.replace('{names}', 'Ana')), 'a card with sips gave Ana the other way out');
      assert.ok(tally.couple >= 1, 'a flirty card named Ben and Cleo together');
    });
  });
}
