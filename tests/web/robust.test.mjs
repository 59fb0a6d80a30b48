// The app under rough handling: thousands of random taps on a phone, a
// storage that refuses to work, a reload in the middle of a game, and names
// and rules made of markup.
import assert from 'node:assert/strict';

import {READ_MS, advance, keyboardFocused, nextFrames, object, opacityOf, openApp, pinSeed, rowShows, runUntil, sleep, swipe, tap, test,
        waitForStart, webSuite, withApp} from './helpers.mjs';

const suite = webSuite();
const TOUCH = {touch: true};
const PHONE = {hasTouch: true, isMobile: true};
// Every page here is on the test's clock: the pauses a player makes are run
// on it rather than slept.
const ON_CLOCK = {clock: true};

// The engine's seed and no window opened by links: what runs in the page
// before its scripts.
function keepOpens() {
  window.__opened = [];
  window.open = (url) => {
    window.__opened.push(String(url));
    return null;
  };
}
const prepare = (seed) => `(${pinSeed})(${seed}); (${keepOpens})();`;

// A small seeded generator (mulberry32), so that a failing run replays.
function generator(seed) {
  let s = seed >>> 0;
  const next = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  next.pick = (list) => list[Math.floor(next() * list.length)];
  next.within = (a, b) => a + next() * (b - a);
  next.weighted = (list, weight) => {
    const w = list.map(weight);
    let x = next() * w.reduce((a, b) => a + b, 0);
    for (let i = 0; i < list.length; i++) if ((x -= w[i]) < 0) return list[i];
    return list.at(-1);
  };
  return next;
}

// One look at the page: the controls the player can see and reach, the
// alert's OK button, the keyboard, the roster's names and the frame count.
// It runs in the page, with `seen` the helpers' opacityOf.
function look(seen) {
  const W = innerWidth, H = innerHeight;
  const onScreen = (r) => {
    const x0 = Math.max(r.left, 0), x1 = Math.min(r.right, W), y0 = Math.max(r.top, 0), y1 = Math.min(r.bottom, H);
    return x1 - x0 >= 2 && y1 - y0 >= 2 ? [x0, y0, x1, y1] : null;
  };
  const controls = [];
  for (const el of document.querySelectorAll('#stage [role="button"], #stage [role="textbox"]')) {
    if (seen(el) <= 0) continue;
    const box = onScreen(el.getBoundingClientRect());
    if (!box) continue;
    // A roster row's two buttons both carry the row's number: remove, then edit.
    let name = el.dataset.object;
    if (el.getAttribute('role') === 'button' && el.parentElement.dataset.object === 'Row') {
      name = (el.parentElement.querySelector(':scope > [role="button"]') === el ? 'remove ' : 'edit ') + name;
    }
    controls.push({name, role: el.getAttribute('role'), box});
  }
  const ok = document.querySelector('.alert button');
  const kb = document.getElementById('keyboard');
  return {
    controls,
    alert: ok ? onScreen(ok.getBoundingClientRect()) : null,
    keyboard: document.activeElement === kb,
    typed: kb.value,
    names: [...document.querySelectorAll('#stage [data-object="NameText"]')].map((e) => e.textContent),
    frames: window.clinkoBridge.view().frames,
  };
}

const lookAt = (page) => page.evaluate(`(${look})(${opacityOf})`);

// Whether the roster `next` can follow `prev`: rows removed anywhere, rows
// still there keeping their name or having text added to it, and new rows at
// the end, empty or named with (the start of) what was typed; a row follows
// the keyboard a frame late.
function rosterFollows(prev, next, typed) {
  const fresh = (j) => next.slice(j).every((n) => n === '' || [...typed].some((t) => t.startsWith(n)));
  const go = (i, j) => {
    if (j === next.length) return true;
    if (i === prev.length) return fresh(j);
    return (next[j].startsWith(prev[i]) && go(i + 1, j + 1)) || go(i + 1, j);
  };
  return go(0, 0);
}

// What the player sees of the named objects (0 for one that is not there).
function opacities(page, names) {
  return page.evaluate(`${JSON.stringify(names)}.map((n) => {
    const el = document.querySelector('#stage [data-object="' + n + '"]');
    return el ? (${opacityOf})(el) : 0;
  })`);
}

// Back to the roster from wherever the player is, the way a player would:
// answer the alert, close the keyboard, the overlays, the game and the decks.
const WAY_HOME = [
  // shown object, control that closes it; the topmost first
  ['PrivacyNotice', 'AcceptButton'],
  ['RateMe', 'CloseRateButton'],
  ['NextPlayer', 'NextPlayerClose'],
  ['addRulePanel', 'CloseRuleButton'],
  ['EndGame', 'EndMenuButton'],
  ['LeaveConfirm', 'LeaveGameButton'],
  ['GamePanel', 'LeaveButton'],
  ['CategoriesPanel', 'BackButton'],
];
async function goHome(page) {
  for (let step = 0; step < 40; step++) {
    if (await page.locator('.alert button').count()) {
      await page.locator('.alert button').tap();
    } else if (await keyboardFocused(page)) {
      await page.keyboard.press('Enter');
    } else {
      const shown = await opacities(page, WAY_HOME.map(([panel]) => panel).concat('StartPanel'));
      const k = shown.findIndex((a, i) => i < WAY_HOME.length && a > 0.5);
      if (k < 0) {
        if (shown.at(-1) > 0.99) return;
      } else {
        await tap(page, WAY_HOME[k][1], TOUCH);
      }
    }
    await advance(page, 120);  // fades take a few frames
  }
  throw new Error('the roster could not be reached again');
}

// Things typed at random: markup, rich-text tags, emoji, accents.
const TYPINGS = ['Ana', '<b>x</b>', '<size=40>', 'Zoé', '😀🍺', 'a b', '&amp;', '\'"', 'xx1', '</size>', '👩‍👩‍👧 Léa'];

// How often a control is picked against the others, by turns: playing (the
// card far more often than the ways out, so that games reach their end),
// then roaming (every control alike, so that the roster and the decks get
// their share); row removals less, so that the roster keeps names.
const PLAYING = {TapArea: 10, NextPlayerClose: 3, AddRuleButton: 0.3, TurnButton: 0.5, LeaveButton: 0.02, BackButton: 0.4,
  EndMenuButton: 0.5, remove: 0.4, ShareButton: 0.3, PolicyLink: 0.3};
const ROAMING = {remove: 0.5};
const mood = (step) => (step % 850 < 600 ? PLAYING : ROAMING);

const MONKEY_SEED = Number(process.env.CLINKO_MONKEY_SEED || 20240611);
const MONKEY_TAPS = Number(process.env.CLINKO_MONKEY_TAPS || 2500);
const MONKEYS = [
  {label: 'portrait', viewport: {width: 390, height: 844}, seed: MONKEY_SEED, taps: MONKEY_TAPS},
  {label: 'landscape', viewport: {width: 844, height: 390}, seed: MONKEY_SEED + 1, taps: MONKEY_TAPS},
];

async function monkey(run) {
  {
    const app = await openApp(suite, {viewport: run.viewport, device: PHONE, ...ON_CLOCK, query: '', init: prepare(run.seed)});
    const {page, errors} = app;
    const dialogs = [];
    page.on('dialog', (d) => {
      dialogs.push(d.message());
      d.dismiss().catch(() => {});
    });
    const r = generator(run.seed);
    const typed = new Set();
    const recent = [];  // the last actions, for the failure message
    const fail = (step, why) => assert.fail(`seed ${run.seed}, step ${step}: ${why}\nlast actions:\n  ${recent.join('\n  ')}`);
    try {
      let s = await lookAt(page);
      let prevNames = s.names, lastFrames = s.frames;
      for (let step = 1; step <= run.taps; step++) {
        let action;
        const roll = r();
        if (s.alert && roll < 0.4) {
          const [x0, y0, x1, y1] = s.alert;
          await page.touchscreen.tap((x0 + x1) / 2, (y0 + y1) / 2);
          action = 'alert OK';
        } else if (roll < (s.keyboard ? 0.25 : 0.02)) {
          const text = r.pick(TYPINGS);
          await page.keyboard.type(text);
          typed.add(await page.evaluate(() => document.getElementById('keyboard').value));
          action = `type ${JSON.stringify(text)}`;
          const enter = r() < 0.7;
          if (enter) await page.keyboard.press('Enter');
          if (enter) action += ' + Enter';
        } else if (roll < 0.05) {
          const w = run.viewport.width, h = run.viewport.height;
          const [from, to] = [[r.within(20, w - 20), r.within(20, h - 20)], [r.within(20, w - 20), r.within(20, h - 20)]];
          await swipe(page, from, to, 4);
          action = `swipe ${from.map(Math.round)} → ${to.map(Math.round)}`;
        } else if (roll < 0.13 || !s.controls.length) {
          const [x, y] = [r.within(0, run.viewport.width), r.within(0, run.viewport.height)];
          await page.touchscreen.tap(x, y);
          action = `tap at ${Math.round(x)},${Math.round(y)}`;
        } else {
          const weights = mood(step);
          const c = r.weighted(s.controls, (x) => weights[x.name.split(' ')[0]] ?? 1);
          const [x0, y0, x1, y1] = c.box;
          const [x, y] = [r.within(x0 + (x1 - x0) * 0.2, x1 - (x1 - x0) * 0.2), r.within(y0 + (y1 - y0) * 0.2, y1 - (y1 - y0) * 0.2)];
          await page.touchscreen.tap(x, y);
          action = `tap ${c.role} ${c.name} at ${Math.round(x)},${Math.round(y)}`;
        }
        recent.push(`${step}: ${action}`);
        if (recent.length > 12) recent.shift();
        await advance(page, 30);

        s = await lookAt(page);
        if (s.keyboard) typed.add(s.typed);
        if (errors.length) fail(step, errors.join('\n'));
        if (!rosterFollows(prevNames, s.names, typed)) {
          fail(step, `the roster went from ${JSON.stringify(prevNames)} to ${JSON.stringify(s.names)}`);
        }
        prevNames = s.names;
        if (step % 50 === 0) {
          // A few frames later, every row holds all that was typed into it.
          await nextFrames(page, 5);
          s = await lookAt(page);
          if (!s.controls.length && !s.alert) fail(step, 'no control is left on the screen');
          if (s.frames <= lastFrames + 5) fail(step, `the page drew ${s.frames - lastFrames} frames in 50 taps`);
          lastFrames = s.frames;
          const odd = s.names.filter((n) => n !== '' && !typed.has(n));
          if (odd.length) fail(step, `roster names ${JSON.stringify(odd)} are not what was typed`);
          prevNames = s.names;
        }
      }
      await goHome(page);
      const names = await lookAt(page).then((x) => x.names);
      const odd = names.filter((n) => n !== '' && !typed.has(n));
      assert.deepEqual(odd, [], `seed ${run.seed}: back on the roster, names that were never typed`);
      assert.deepEqual(dialogs, []);
      assert.deepEqual(errors, []);
    } finally {
      await app.close();
    }
  }
}

// The two orientations side by side, each in its own page.
test('random taps on a phone break nothing and lose no name', {concurrency: true, timeout: 6 * 60000}, async (t) => {
  await Promise.all(MONKEYS.map((run) => t.test(`${run.taps} taps in ${run.label} (seed ${run.seed})`, () => monkey(run))));
});

// ---- a few cards, the way a group plays them ----

function readCard() {
  const el = (n) => document.querySelector(`#stage [data-object="${n}"]`);
  const seen = (n) => {
    let a = 1;
    for (let e = el(n); e && e.id !== 'stage'; e = e.parentElement) a *= parseFloat(getComputedStyle(e).opacity);
    return el(n) ? a : 0;
  };
  return {title: el('CardTitle').textContent, text: el('CardText').textContent, shown: seen('CardText') > 0.5,
    bottle: seen('Bottle') > 0.5, next: seen('NextPlayer') > 0.5, rule: seen('addRulePanel') > 0.5, end: seen('EndGame') > 0.5};
}

// Polls the page until `ok` holds for what `read` gives.
async function until(page, read, ok, what, timeout = 3000) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = await page.evaluate(read);
    if (ok(s)) return s;
    if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${what}; the page shows ${JSON.stringify(s)}`);
    await sleep(15);
  }
}

// Taps on until another card shows (a bottle spun and at rest, the
// next-reader panel closed on the way), or the end of the game.
async function nextCard(page) {
  const before = JSON.stringify(await page.evaluate(readCard));
  const end = Date.now() + 20000;
  for (;;) {
    const s = await page.evaluate(readCard);
    if (s.end || (s.shown && !s.bottle && !s.next && JSON.stringify(s) !== before)) return s;
    assert.ok(Date.now() < end, `a next card within 20 s; the page shows ${JSON.stringify(s)}`);
    await advance(page, READ_MS);  // past the read guard
    await tap(page, s.next ? 'NextPlayerClose' : 'TapArea', TOUCH);
    const tapped = JSON.stringify(s);
    await runUntil(page, async () => JSON.stringify(await page.evaluate(readCard)) !== tapped, {maxMs: 300}).catch(() => {});
  }
}

function shownNow(page, name) {
  return opacities(page, [name]).then(([a]) => a > 0.5);
}

// The launch's alert, then the answer to the privacy notice.
async function answerLaunch(page, answer = 'AcceptButton') {
  await page.locator('.alert button').tap();
  await page.locator('.alert').waitFor({state: 'detached'});
  // The notice waits behind the alert, and shows once it is answered.
  await page.waitForFunction(() => {
    const n = document.querySelector('#stage [data-object="PrivacyNotice"]');
    return n && getComputedStyle(n).opacity === '1' && getComputedStyle(n).visibility !== 'hidden';
  });
  await tap(page, answer, TOUCH);
  await page.waitForFunction(() => {
    const n = document.querySelector('#stage [data-object="PrivacyNotice"]');
    return !n || getComputedStyle(n).opacity === '0' || getComputedStyle(n).visibility === 'hidden';
  });
}

async function startGame(page, category = 1) {
  await tap(page, 'StartButton', TOUCH);
  await page.waitForFunction(() => getComputedStyle(document.querySelector('#stage [data-object="CategoriesPanel"]')).opacity === '1');
  await tap(page, `Category${category}Button`, TOUCH);
  return until(page, readCard, (s) => s.title !== '' && !s.end, 'the first card');
}

function rosterNames(page) {
  return object(page, 'NameText').evaluateAll((els) => els.map((e) => e.textContent));
}

// Types a row's name; `patient` waits for the row to show it before Enter.
async function typeName(page, row, name, {patient = true, paste = false} = {}) {
  const rows = await object(page, 'NameText').count();
  if (row < rows) await tap(page, String(row + 1), {...TOUCH, nth: 1});  // a row's second button edits it
  else await tap(page, 'AddPlayerButton', TOUCH);
  assert.equal(await keyboardFocused(page), true, `the keyboard opens for row ${row + 1}`);
  await (paste ? page.keyboard.insertText(name) : page.keyboard.type(name));
  if (patient) {
    await rowShows(page, row, name);
  }
  await page.keyboard.press('Enter');
}

// Taps the add-rule button once the game panel has come in (a tap while it
// fades in lands on the panel going out).
async function openRulePanel(page) {
  await page.waitForFunction(() => {
    let a = 1;
    for (let e = document.querySelector('#stage [data-object="AddRuleButton"]'); e && e.id !== 'stage'; e = e.parentElement) {
      a *= parseFloat(getComputedStyle(e).opacity);
    }
    return a === 1;
  });
  await tap(page, 'AddRuleButton', TOUCH);
  await until(page, readCard, (s) => s.rule, 'the rule panel');
}

async function addOwnRule(page, rule, {patient = true} = {}) {
  await openRulePanel(page);
  await tap(page, 'RuleField', TOUCH);
  assert.equal(await keyboardFocused(page), true);
  await page.keyboard.insertText(rule);
  if (patient) await page.waitForFunction((t) => document.querySelector('#stage [data-object="RuleText"]').textContent === t, rule);
  await page.keyboard.press('Enter');
  await tap(page, 'StoreRuleButton', TOUCH);
  await until(page, readCard, (s) => !s.rule, 'the rule panel to close');
}

const STORES = [
  {label: 'blocked: reading localStorage throws', init: () => {
    Object.defineProperty(window, 'localStorage', {configurable: true, get() {
      throw new DOMException('The operation is insecure.', 'SecurityError');
    }});
  }},
  {label: 'blocked: every call throws', init: () => {
    for (const k of ['getItem', 'setItem', 'removeItem', 'clear', 'key']) {
      Storage.prototype[k] = () => {
        throw new DOMException('The operation is insecure.', 'SecurityError');
      };
    }
  }},
  {label: 'full: writes throw QuotaExceededError', init: () => {
    Storage.prototype.setItem = () => {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  }},
];

test('without a working localStorage the app starts, takes the answer for the visit and plays', async () => {
  for (const store of STORES) {
    const init = `${prepare(5)} (${store.init})();`;
    const app = await openApp(suite, {viewport: {width: 390, height: 844}, device: PHONE, ...ON_CLOCK, query: '', init});
    try {
      const {page} = app;
      const refused = await page.evaluate(() => {
        try {
          localStorage.setItem('k', 'v');
          return 'stored';
        } catch (e) {
          return e.name;
        }
      });
      assert.match(refused, /^(SecurityError|QuotaExceededError)$/, store.label);
      await answerLaunch(page);
      await startGame(page);
      for (let k = 0; k < 3; k++) await nextCard(page);
     
      // Back on the roster, the notice stays answered for this visit.
      await goHome(page);
      assert.equal(await shownNow(page, 'PrivacyNotice'), false, store.label);
     
      // Nothing was kept: the next visit asks again (the launch alert only
      // when the tab could not keep its session either).
      await page.reload();
      await waitForStart(page);
      if (await page.locator('.alert button').count()) await page.locator('.alert button').tap();
      await page.waitForFunction(() => getComputedStyle(document.querySelector('#stage [data-object="PrivacyNotice"]')).opacity === '1');
      assert.equal(await shownNow(page, 'PrivacyNotice'), true, store.label);
      assert.deepEqual(app.errors, [], store.label);
    } finally {
      await app.close();
    }
  }
});

test('a reload in the middle of a game, even on a tap with no time to draw, comes back to that game; a new tab starts clean', async () => {
  await withApp(suite, {viewport: {width: 390, height: 844}, device: PHONE, ...ON_CLOCK, query: '', init: prepare(5)}, async (app) => {
    const {page} = app;
    await answerLaunch(page, 'RefuseButton');
    await typeName(page, 0, 'Ana');
    await typeName(page, 1, 'Bruno');
    await startGame(page, 2);
    for (let k = 0; k < 4; k++) await nextCard(page);
    await advance(page, 400);
    await tap(page, 'TapArea', TOUCH);  // and one more tap, with no time to draw it
    await page.reload();
    await page.waitForFunction(() => window.clinkoBridge && window.clinkoBridge.view().requested !== 0);
    // On a loaded machine the deck may still be on its way: the categories
    // show until it is in, then the game comes back.
    await page.waitForFunction(() => {
      const el = document.querySelector('#stage [data-object="GamePanel"]');
      return el && getComputedStyle(el).opacity === '1';
    });
    assert.equal(await page.locator('.alert').count(), 0, 'the launch alert once a tab: not again on a reload');
    assert.deepEqual(await opacities(page, ['PrivacyNotice', 'StartPanel', 'CategoriesPanel', 'GamePanel']), [0, 0, 0, 1]);
    const card = await page.evaluate(readCard);
    assert.equal(card.end, false);
    await nextCard(page);
    // A new tab: the launch alert alone, upright, and an empty roster.
    const other = await app.context.newPage();
    await other.goto(page.url());
    await other.locator('.alert button').waitFor();
    await waitForStart(other);  // the alert may be the page's painted first screen, before the engine runs
    const stage = await other.evaluate(() => {
      const v = window.clinkoBridge.view();
      return {requested: v.requested, rotation: v.rotation, alerts: document.querySelectorAll('.alert').length};
    });
    assert.deepEqual(stage, {requested: 0, rotation: 0, alerts: 1}, 'upright, with the launch alert alone');
    assert.deepEqual(await opacities(other, ['PrivacyNotice', 'StartPanel', 'CategoriesPanel', 'GamePanel']), [0, 1, 0, 0]);
    await other.locator('.alert button').tap();
    assert.deepEqual(await rosterNames(other), ['', '']);
  });
});

// Markup, script and rich-text tags in what the players type.
const MARKUP_NAMES = ['<img src=x onerror=alert(1)>', '<script>window.__pwned=1</script>', '<size=60>Big</size>', '&amp; <b>Bo</b>'];
const MARKUP_RULE = '<size=60>Sip</size> <img src=x onerror=alert(2)> <script>window.__pwned=2</script> &lt;';

// Elements on the stage that no text should ever have made.
function foreignElements() {
  return [...document.querySelectorAll('#stage *')].filter((e) => e.tagName !== 'DIV' && e.tagName !== 'SPAN')
    .map((e) => e.tagName);
}

test('names and own rules made of markup show as typed, on the roster and on the cards', async () => {
  await withApp(suite, {viewport: {width: 390, height: 844}, device: PHONE, ...ON_CLOCK, query: '', init: prepare(3)}, async ({page}) => {
    const dialogs = [], fetched = [];
    page.on('dialog', (d) => {
      dialogs.push(d.message());
      d.dismiss().catch(() => {});
    });
    page.on('request', (req) => fetched.push(new URL(req.url()).pathname));
    await answerLaunch(page);
    for (const [row, name] of MARKUP_NAMES.entries()) await typeName(page, row, name);
    assert.deepEqual(await rosterNames(page), MARKUP_NAMES);
    // The rich-text tag sizes nothing: one span each, at the label's own size.
    const spans = await object(page, 'NameText').evaluateAll((els) => els.map((e) => [...e.querySelectorAll('span')]
      .map((s) => s.style.fontSize)));
    assert.deepEqual(spans, MARKUP_NAMES.map(() => ['']));

    await startGame(page, 1);
    await addOwnRule(page, MARKUP_RULE);
    const named = new Set();
    let ruleSeen = false;
    for (let k = 0; k < 60 && !(ruleSeen && named.size === MARKUP_NAMES.length); k++) {
      const s = await nextCard(page);
      if (s.end) break;
      for (const n of MARKUP_NAMES) if (s.text.includes(n)) named.add(n);
      if (s.text === MARKUP_RULE) ruleSeen = true;
      const spans = await object(page, 'CardText').locator('span').count();
      assert.deepEqual([spans, await page.evaluate(foreignElements)], [1, []], `card ${JSON.stringify(s.text)}`);
    }
    assert.deepEqual([...named].sort(), [...MARKUP_NAMES].sort(), 'every name came up on a card, as typed');
    assert.ok(ruleSeen, 'the own rule came up as a card, as typed');
    assert.deepEqual(await page.evaluate(foreignElements), []);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    assert.deepEqual(dialogs, []);
    assert.deepEqual(fetched.filter((f) => f === '/x'), [], 'no picture was asked for');
  });
});

// The engine reads the keyboard's field once a frame: what was typed or
// pasted in the same frame as Enter must reach it all the same.
test('what is typed just before Enter is kept, in a name and in an own rule', async () => {
  await withApp(suite, {viewport: {width: 390, height: 844}, device: PHONE, ...ON_CLOCK, query: '', init: prepare(5)}, async ({page}) => {
    await answerLaunch(page);
    await typeName(page, 0, 'Ana', {patient: false});
    await typeName(page, 1, 'Bruno', {patient: false, paste: true});
    await typeName(page, 2, 'Léa 🍺', {patient: false, paste: true});
    await advance(page, 100);
    assert.deepEqual(await rosterNames(page), ['Ana', 'Bruno', 'Léa 🍺']);
    await startGame(page, 1);
    await addOwnRule(page, 'Left hand only', {patient: false});
    assert.equal(await page.locator('.alert').count(), 0, 'no "the rule cannot be empty" alert');
  });
});

test('an own rule at the length limit keeps whole characters', async () => {
    const app = await openApp(suite, {viewport: {width: 390, height: 844}, device: PHONE, ...ON_CLOCK, query: '', init: prepare(5)});
    try {
      const {page} = app;
      await answerLaunch(page);
      await startGame(page, 1);
      await openRulePanel(page);
      await tap(page, 'RuleField', TOUCH);
      await page.keyboard.insertText('a'.repeat(139) + '🍺é');
      await nextFrames(page, 6);
      assert.equal(await object(page, 'RuleText').textContent(), 'a'.repeat(139) + '🍺');
    } finally {
      await app.close();
    }
  });
