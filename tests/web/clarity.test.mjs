// What the table needs to see, on the real page: the rules in force and
// their stop cards, own rules ended from the list, the card counter, the
// "Rule over" badge, French names that read right, alerts in the player's
// language, and roster rows that name their player.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {ROOT, advance, object, opacityOf, openApp, pinSeed, readPause, runUntilStill, sleep, swipe, tap, test,
  webSuite} from './helpers.mjs';

const suite = webSuite();
const T = JSON.parse(fs.readFileSync(path.join(ROOT, 'data/translation.json'), 'utf8'));
const TOUCH = {touch: true};
const DEVICE = {hasTouch: true, isMobile: true, serviceWorkers: 'block'};
const PHONE = {viewport: {width: 390, height: 844}, device: DEVICE};
const TABLET = {viewport: {width: 1024, height: 1366}, device: DEVICE};
const AXE = fs.readFileSync(path.join(ROOT, 'node_modules/axe-core/axe.min.js'), 'utf8');

// What the accessibility audit finds wrong on the page as it is.
function axeViolations(page) {
  return page.evaluate(async () => {
    const r = await window.axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21aa', 'best-practice']},
      resultTypes: ['violations']});
    return r.violations.flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')}`));
  });
}

// The page with the engine's seed pinned, the audit and the test's look at
// what shows (window.__seen) put in before its scripts, on the test's
// clock, past the launch.
async function launch(lang, where, {seed = 7, extra = ''} = {}) {
  const init = `(${pinSeed})(${seed});\nwindow.__seen = ${opacityOf};\n${AXE}\n${extra}`;
  const app = await openApp(suite, {query: lang === 'fr' ? 'lang=fr' : '', ...where, init, clock: true});
  const dialog = app.page.locator('[role="dialog"]');
  await dialog.waitFor();
  await dialog.locator('button').tap();
  await dialog.waitFor({state: 'detached'});
  await tap(app.page, 'AcceptButton', TOUCH);
  await waitSeen(app.page, 'PrivacyNotice', false);
  return app;
}

function seen(page, name, nth = 0) {
  return page.evaluate(([n, i]) => {
    const el = document.querySelectorAll(`#stage [data-object="${n}"]`)[i];
    return el ? window.__seen(el) : 0;
  }, [name, nth]);
}

async function waitSeen(page, name, shown = true) {
  for (let i = 0; i < 300; i++) {
    if ((await seen(page, name) > 0.5) === shown) return;
    await sleep(15);
  }
  throw new Error(`${name} did not ${shown ? 'show' : 'hide'}`);
}

// Adds a row once the list has scrolled its add button into view.
async function addRow(page) {
  const rows = await object(page, 'NameText').count();
  await page.waitForFunction(() => {
    const box = (n) => document.querySelector(`#stage [data-object="${n}"]`).getBoundingClientRect();
    const b = box('AddPlayerButton'), v = box('Scroll Rect');
    return b.top >= v.top - 1 && b.bottom <= v.bottom + 1;
  });
  await tap(page, 'AddPlayerButton', TOUCH);
  await page.waitForFunction((n) => document.querySelectorAll('#stage [data-object="NameText"]').length === n, rows + 1);
}

// Resolves once `look` (run in the page) gives the same answer over a few
// looks 100 ms apart: what it looks at has come to rest.
async function settled(page, look, {same = 4, timeout = 10000} = {}) {
  const end = Date.now() + timeout;
  let last = null, count = 0;
  while (count < same) {
    assert.ok(Date.now() < end, 'the stage came to rest');
    const now = JSON.stringify(await page.evaluate(look));
    count = now === last ? count + 1 : 1;
    last = now;
    await page.waitForTimeout(100);
  }
}

async function typeInto(page, row, name) {
  await (row < 2 ? tap(page, String(row + 1), {...TOUCH, nth: 1}) : addRow(page));
  await page.waitForFunction(() => document.activeElement?.id === 'keyboard');
  await page.keyboard.insertText(name);
  await page.waitForFunction(([i, n]) => document.querySelectorAll('#stage [data-object="NameText"]')[i]?.textContent === n,
    [row, name]);
  await page.keyboard.press('Enter');
}

async function startGame(page) {
  await tap(page, 'StartButton', TOUCH);
  await waitSeen(page, 'CategoriesPanel');
  await tap(page, 'Category1Button', TOUCH);
  await waitSeen(page, 'GamePanel');
  // The first card dealt and the screen turned and laid out for it.
  await page.waitForFunction(() => !!document.querySelector('#stage [data-object="CardTitle"]')?.textContent);
  await runUntilStill(page, async () => JSON.stringify(await object(page, 'AddRuleButton').boundingBox()), {stillMs: 200, what: 'the game screen to settle'});
}

// The game screen in one look: the card, the counter, the badge and the
// rules-in-force list as the drawer shows it.
function readGame(page) {
  return page.evaluate(() => {
    const seenOf = window.__seen;
    const el = (n) => document.querySelector(`#stage [data-object="${n}"]`);
    const shown = (n) => (el(n) ? seenOf(el(n)) > 0.5 : false);
    const rows = [...document.querySelectorAll('#stage [data-object="RuleRow"]')].map((r) => ({
      text: r.querySelector('[data-object="RuleRowText"]').textContent,
      status: r.querySelector('[data-object="RuleRowStatus"]').textContent,
      done: [...r.querySelectorAll('[role="button"]')].map((b) => b.dataset.object)[0] || null,
    }));
    return {
      title: el('CardTitle').textContent, text: el('CardText').textContent, progress: el('Progress').textContent,
      badge: shown('StopBadge'), bottle: shown('Bottle'), next: shown('NextPlayer'), end: shown('EndGame'),
      drawer: shown('RulesDrawer'), toggle: el('RulesToggle').textContent, rows,
    };
  });
}

// A tap on the card where the drawer never lies (the counter's corner), once
// the card has been up long enough for a tap to count (not a double tap).
async function tapCard(page) {
  await readPause(page);
  const box = await object(page, 'Progress').boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

async function bottleToRest(page) {
  const turn = () => object(page, 'Bottle').evaluate((e) => e.style.transform);
  const before = await turn();
  await tapCard(page);
  for (let i = 0; i < 200 && (await turn()) === before; i++) await sleep(15);
  await runUntilStill(page, turn, {what: 'the bottle to come to rest'});
  await tapCard(page);
  await waitSeen(page, 'Bottle', false);
}

async function addOwnRule(page, rule) {
  await tap(page, 'AddRuleButton', TOUCH);
  await page.waitForFunction(() => window.__seen(document.querySelector('#stage [data-object="addRulePanel"]')) === 1);
  await tap(page, 'RuleField', TOUCH);
  await page.waitForFunction(() => document.activeElement?.id === 'keyboard');
  await page.keyboard.type(rule, {delay: 5});
  try {
    await page.waitForFunction((r) => document.querySelector('#stage [data-object="RuleText"]').textContent === r, rule, {timeout: 5000});
  } catch (e) {
    // What the field and the page held, to tell a lost tap from lost text.
    const held = await page.evaluate(() => ({typed: document.getElementById('keyboard').value, focus: document.activeElement?.id,
      field: document.querySelector('#stage [data-object="RuleText"]').textContent}));
    throw new Error(`the rule field does not show "${rule}": ${JSON.stringify(held)}`);
  }
  await page.keyboard.press('Enter');
  await tap(page, 'StoreRuleButton', TOUCH);
  await waitSeen(page, 'addRulePanel', false);
}

// Drags the rules list up until the named object lies inside it.
async function scrollIntoList(page, name) {
  for (let i = 0; i < 10; i++) {
    const [b, v] = [await object(page, name).boundingBox(), await object(page, 'RulesScroll').boundingBox()];
    if (b.y >= v.y - 1 && b.y + b.height <= v.y + v.height + 1 && b.x >= v.x - 1 && b.x + b.width <= v.x + v.width + 1) return;
    // The list's downward direction on screen, whichever way the stage is turned.
    const [x, y] = [v.x + v.width / 2, v.y + v.height / 2];
    const dx = b.x + b.width / 2 - x, dy = b.y + b.height / 2 - y;
    const k = 60 / Math.hypot(dx, dy);
    await swipe(page, [x + dx * k, y + dy * k], [x - dx * k, y - dy * k]);
  }
  throw new Error(`${name} stays outside the rules list`);
}

const endsIn = (lang, n) => (n === 1 ? T[lang].rules_ends_next : T[lang].rules_ends_in.replace('{n}', n));
const cardsLeft = (lang, status) => {
  if (status === T[lang].rules_ends_next) return 1;
  const m = new RegExp('^' + T[lang].rules_ends_in.replace('{n}', '(\\d+)') + '$').exec(status);
  return m ? Number(m[1]) : null;
};

// Plays a whole game with the drawer open, checking after every draw that
// the list, the badge and the counter tell the truth. Returns the texts shown.
async function playWatching(page, lang, rows, {onCard = () => {}} = {}) {
  await tap(page, 'RulesToggle', TOUCH);
  await waitSeen(page, 'RulesDrawer');
  const own = ['Only whispers', 'No phones on the table'];
  for (const r of own) await addOwnRule(page, r);
  let s = await readGame(page);
  assert.deepEqual(s.rows.slice(-2).map((r) => [r.text, r.status]), own.map((r) => [r, T[lang].rules_own_waiting]));
  assert.deepEqual(await axeViolations(page), [], 'the open list passes the audit');
  // "Done" on a rule not drawn yet: it leaves the list and the draw.
  const done = s.rows[s.rows.length - 1].done;
  await scrollIntoList(page, done);
  await tap(page, done, TOUCH);
  for (let i = 0; i < 100 && (await readGame(page)).rows.some((r) => r.text === own[1]); i++) await sleep(15);
  s = await readGame(page);
  assert.equal(s.rows.some((r) => r.text === own[1]), false, 'an ended own rule leaves the list');
  assert.equal(s.toggle, `${T[lang].rules_button} · ${s.rows.length}`);

  const texts = [];
  let counted = Number(s.progress.split(' / ')[0]);
  let before = s;
  let stops = 0, rules = 0;
  for (let draw = 0; draw < 200 && !before.end; draw++) {
    if (before.next) {
      await readPause();  // the panel takes no tap at first
      await tap(page, 'NextPlayerClose', TOUCH);
      await waitSeen(page, 'NextPlayer', false);
    }
    if (before.bottle) await bottleToRest(page);
    const sig = JSON.stringify([before.title, before.text]);
    await tapCard(page);
    for (let i = 0; i < 200; i++) {
      s = await readGame(page);
      if (s.end || JSON.stringify([s.title, s.text]) !== sig) break;
      await sleep(10);
    }
    if (s.end) break;
    await advance(page, 40);  // the list follows the draw within a frame
    s = await readGame(page);
    texts.push(s.text);
    onCard(s);
    const stop = s.title === '';
    assert.equal(s.badge, stop, `the badge shows on stop cards only: ${s.text}`);
    assert.notEqual(s.text, own[1], 'an ended own rule is never drawn');
    if (!stop && s.title !== T[lang].card_bottle_name) counted++;
    assert.equal(s.progress, `${counted} / 60`);
    // Every rule of the list moves one card closer; the one due ends now.
    const dueNow = before.rows.filter((r) => cardsLeft(lang, r.status) === 1).map((r) => r.text);
    assert.equal(stop, dueNow.length === 1, `a stop card comes exactly when the list says: ${s.text}`);
    for (const r of before.rows) {
      const left = cardsLeft(lang, r.status);
      if (left === null) continue;
      const now = s.rows.find((x) => x.text === r.text);
      if (left === 1) assert.equal(now, undefined, `${r.text} ends at its stop card`);
      else assert.equal(now && now.status, endsIn(lang, left - 1), r.text);
    }
    if (s.title === T[lang].card_rule) {
      rules++;
      // Two turns of the table, and one card more for each stop card due before it.
      const ahead = s.rows.filter((r) => r.text !== s.text && cardsLeft(lang, r.status) !== null).length;
      assert.equal(s.rows.find((r) => r.text === s.text)?.status, endsIn(lang, 2 * rows + ahead), 'a new rule is listed');
    }
    if (s.title === T[lang].added_rules) {
      assert.equal(s.rows.find((r) => r.text === s.text)?.status, T[lang].rules_own_drawn);
    }
    if (stop) stops++;
    before = s;
  }
  s = await readGame(page);
  assert.equal(s.end, true, 'the game reaches its end');
  assert.equal(s.progress, '60 / 60');
  assert.ok(rules > 0 && stops > 0, `rules (${rules}) and stop cards (${stops}) came up`);
  return texts;
}

for (const [lang, where, label] of [['en', PHONE, 'a phone'], ['fr', TABLET, 'a tablet']]) {
  test(`rules in force, own rules, the counter and the badge through a whole game on ${label} (${lang})`, async () => {
    const {page, errors, close} = await launch(lang, where);
    try {
      // Eight players in French: the names of the elision table.
      const names = lang === 'fr' ? ['Amélie', 'Hugo', 'Hélène', 'Yann', 'Éric', 'Zoé', 'Hervé', 'Ulysse'] : ['Ana', 'Ben', 'Chloe'];
      for (let i = 0; i < names.length; i++) await typeInto(page, i, names[i]);
      await startGame(page);
      const wrong = /(^|[\s«(])(de|que|lorsque|puisque|jusque) (Amélie|Hélène|Éric|Ulysse)|(d|qu)’(Hugo|Hervé|Yann|Zoé)/i;
      const texts = await playWatching(page, lang, names.length, {
        onCard: (s) => assert.doesNotMatch(s.text, wrong),
      });
      if (lang === 'fr') console.log(`# elided on screen: ${texts.filter((t) => /(d|qu)’(Amélie|Hélène|Éric|Ulysse)/.test(t)).length}`);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
}

test('the Sorry alerts come in the player\'s language', async () => {
  for (const lang of ['en', 'fr']) {
    const {page, errors, close} = await launch(lang, PHONE);
    try {
      const expectAlert = async (message) => {
        const dialog = page.locator('[role="dialog"]');
        await dialog.waitFor();
        assert.equal(await dialog.locator('h2').textContent(), T[lang].alert_sorry);
        assert.equal(await dialog.locator('p').textContent(), message);
        await dialog.locator('button').tap();
        await dialog.waitFor({state: 'detached'});
      };
      for (let rows = 2; rows < 10; rows++) {
        await addRow(page);
        await page.keyboard.press('Enter');
      }
      assert.equal(await object(page, 'NameText').count(), 10);
      await page.waitForTimeout(100);  // the list scrolls to its end
      await tap(page, 'AddPlayerButton', TOUCH);
      await expectAlert(T[lang].alert_max_players);
      await startGame(page);
      await tap(page, 'AddRuleButton', TOUCH);
      await waitSeen(page, 'addRulePanel');
      await tap(page, 'StoreRuleButton', TOUCH);
      await expectAlert(T[lang].alert_rule_empty);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  }
  assert.equal(T.en.alert_max_players, 'Can be maximum 10 players');
  assert.equal(T.fr.alert_sorry, 'Désolé\u202f!');
});

test('each row\'s buttons name its player, and a long name stays on one line', async () => {
  const LONG = 'Maximilienne-Charlotte de la Tour d’Auvergne';
  const want = {
    en: ['Edit Ana’s name', 'Remove Ana', 'Edit the name of player 2', 'Remove player 2', `Edit ${LONG}’s name`,
      'Settings for Ana', 'Settings for player 2'],
    fr: ['Modifier le nom d’Ana', 'Retirer Ana', 'Modifier le nom de la personne 2', 'Retirer la personne 2', `Modifier le nom de ${LONG}`,
      'Réglages d’Ana', 'Réglages de la personne 2'],
  };
  for (const [lang, where] of [['en', PHONE], ['fr', TABLET]]) {
    const {page, errors, close} = await launch(lang, where);
    try {
      await typeInto(page, 0, 'Ana');
      await typeInto(page, 2, LONG);
      await page.waitForFunction((n) => document.querySelectorAll(`#stage [aria-label="${n}"]`).length === 1, want[lang][4]);
      const labels = await page.locator('#stage [data-object="Row"] [role="button"]').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')));
      assert.deepEqual(labels.slice(0, 6), [want[lang][1], want[lang][0], want[lang][5], want[lang][3], want[lang][2], want[lang][6]]);
      // The name keeps to its row: one line, inside the row's box, whole in the text.
      const fit = await object(page, 'NameText').nth(2).evaluate((el) => {
        const inner = el.querySelector('.txt > div');
        const lines = Math.round(inner.scrollHeight / parseFloat(getComputedStyle(inner).lineHeight));
        const a = el.getBoundingClientRect(), b = inner.getBoundingClientRect();
        return {text: el.textContent, lines, inside: b.top >= a.top - 1 && b.bottom <= a.bottom + 1};
      });
      assert.deepEqual(fit, {text: LONG, lines: 1, inside: true});
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  }
});

// A stand-in for the visual viewport that the test shrinks as an on-screen
// keyboard would, while the layout viewport keeps its size.
function fakeVisualViewport() {
  const target = new EventTarget();
  const state = {height: null};
  for (const [k, get] of Object.entries({
    height: () => state.height ?? innerHeight, width: () => innerWidth, offsetTop: () => 0, offsetLeft: () => 0,
    pageTop: () => 0, pageLeft: () => 0, scale: () => 1})) {
    Object.defineProperty(target, k, {get});
  }
  window.__keyboard = (h) => {
    state.height = h === null ? null : innerHeight - h;
    target.dispatchEvent(new Event('resize'));
  };
  Object.defineProperty(window, 'visualViewport', {value: target, configurable: true});
}

test('the row being typed into is marked and lifted above the keyboard, and taps still land', async () => {
  for (const [lang, where] of [['en', PHONE], ['fr', TABLET]]) {
    const {page: p, errors, close} = await launch(lang, where, {extra: `(${fakeVisualViewport})();`});
    try {
      for (let i = 0; i < 5; i++) await typeInto(p, i, `P${i + 1}`);
      // The sixth row, as a player adds it: the keyboard opens and covers 45% of the screen.
      await addRow(p);
      const keyboardHeight = Math.round(where.viewport.height * 0.45);
      await p.evaluate((h) => window.__keyboard(h), keyboardHeight);
      const rowBox = () => p.evaluate(() => {
        const row = document.querySelector('#stage [data-object="Row"]:has(> [data-object="EditMark"]:not(.gone))');
        if (!row) return null;
        const r = row.getBoundingClientRect();
        const caret = getComputedStyle(row.querySelector('[data-object="NameText"] .txt > div'), '::after').content;
        return {top: r.top, bottom: r.bottom, caret, rows: document.querySelectorAll('#stage [data-object="Row"]').length};
      });
      const visibleBottom = where.viewport.height - keyboardHeight;
      await p.waitForFunction((b) => {
        const row = document.querySelector('#stage [data-object="Row"]:has(> [data-object="EditMark"]:not(.gone))');
        return row && row.getBoundingClientRect().bottom <= b;
      }, visibleBottom);
      const box = await rowBox();
      assert.ok(box.top >= 0, 'the row\'s top stays in view');
      assert.equal(box.caret, '""', 'the row shows a caret');
      assert.equal(box.rows, 6);
      await p.keyboard.insertText('Zoé');
      await p.waitForFunction(() => [...document.querySelectorAll('#stage [data-object="NameText"]')].at(-1).textContent === 'Zoé');
      // A tap on the lifted stage lands where the player sees it: row 5's edit
      // button, once the list has stopped scrolling the new row into view (a
      // tap on a list still moving stops it, as a finger does; on a busy
      // machine the scroll takes longer).
      await settled(p, () => [window.clinkoBridge.view().lift,
        document.querySelectorAll('#stage [data-object="5"]')[1].getBoundingClientRect().top]);
      await tap(p, '5', {...TOUCH, nth: 1});
      // A player types once the row shows it is the one being typed into.
      await p.waitForFunction(() => !document.querySelectorAll('#stage [data-object="Row"]')[4]
        .querySelector(':scope > [data-object="EditMark"]').classList.contains('gone'));
      await p.keyboard.insertText('!');
      await p.waitForFunction(() => document.querySelectorAll('#stage [data-object="NameText"]')[4].textContent === 'P5!');
      // The keyboard closes: the stage comes back down, no row is marked.
      await p.keyboard.press('Escape');
      await p.evaluate(() => window.__keyboard(null));
      await p.waitForFunction(() => window.clinkoBridge.view().lift === 0 &&
        !document.querySelector('#stage [data-object="Row"]:has(> [data-object="EditMark"]:not(.gone))'));
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  }
});
