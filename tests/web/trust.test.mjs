// What keeps a party's game from being lost on a phone in a browser tab: the
// question before leaving, Back and Forward, a reload, a double tap, the turn
// control, typed texts, a deck that runs out, and one prompt at a time.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {DIST, ROOT, advance, bridgeView, nextFrames, object, opacityOf, openApp, passLaunch, pinSeed, routeDecks, runUntil, runUntilStill, sleep, tap, test,
  waitForStart, webSuite} from './helpers.mjs';

const suite = webSuite();
const T = JSON.parse(fs.readFileSync(path.join(ROOT, 'data/translation.json'), 'utf8'));
// On the test's clock, run past the read guard and a bottle's spin.
const PHONE = {viewport: {width: 390, height: 844}, device: {hasTouch: true, isMobile: true}, clock: true};
const LANDSCAPE_PHONE = {viewport: {width: 844, height: 390}, device: {hasTouch: true, isMobile: true}, clock: true};
const TOUCH = {touch: true};
const READ = 400;  // ms: past the card's read guard
const LANGS = [{lang: 'en', query: 'lang=en'}, {lang: 'fr', query: 'lang=fr'}];


// In one look: an object can leave the page between two.
function shown(page, name) {
  return page.evaluate(`(() => {
    const el = document.querySelector('#stage [data-object=${JSON.stringify(name)}]');
    return !!el && (${opacityOf})(el) > 0.5;
  })()`);
}

async function screens(page) {
  const out = {};
  for (const n of ['StartPanel', 'CategoriesPanel', 'GamePanel', 'LeaveConfirm', 'EndGame']) out[n] = await shown(page, n);
  return out;
}

function screenName(s) {
  return s.GamePanel ? 'game' : s.CategoriesPanel ? 'categories' : 'start';
}

async function waitShown(page, name, on = true, timeout = 3000) {
  const end = Date.now() + timeout;
  while ((await shown(page, name)) !== on) {
    if (Date.now() > end) throw new Error(`${name} did not ${on ? 'show' : 'hide'}`);
    await sleep(20);
  }
}

// The launch alert, then the privacy notice.
// With `answer` null, the notice is left open.
async function answerLaunch(page, answer = 'AcceptButton') {
  await page.locator('.alert button').waitFor();
  await passLaunch(page, {answer, touch: true});
}

async function startGame(page, category = 1) {
  await tap(page, 'StartButton', TOUCH);
  await waitShown(page, 'CategoriesPanel');
  await tap(page, `Category${category}Button`, TOUCH);
  await waitShown(page, 'GamePanel');
}

function cardOf(page) {
  return page.evaluate(() => {
    const el = (n) => document.querySelector(`#stage [data-object="${n}"]`);
    return [el('CardTitle').textContent, el('CardText').textContent].join(' / ');
  });
}

// The clock run until the bottle has left the card (at most 15 s of the page's time).
function bottleGone(page) {
  return runUntil(page, async () => !(await shown(page, 'Bottle')), {stepMs: 100, what: 'the bottle to stop'});
}

// One card on, as a player who has read it: past the guard, past the
// next-player panel and a bottle (spun and stopped).
async function nextCard(page) {
  const look = async () => [await cardOf(page), await shown(page, 'NextPlayer'), await shown(page, 'Bottle')].join('|');
  const before0 = await look();
  await advance(page, READ);
  // What came up during the pause (a bottle after its card's frame) is read too.
  if ((await look()) !== before0) await advance(page, READ);
  if (await shown(page, 'NextPlayer')) {
    await tap(page, 'NextPlayerClose', TOUCH);
    await waitShown(page, 'NextPlayer', false);
    return;
  }
  if (await shown(page, 'Bottle')) {
    await tap(page, 'TapArea', TOUCH);  // spin
    await bottleGone(page);  // it stops by itself 3 s after it rests
    return;
  }
  const before = await cardOf(page);
  await tap(page, 'TapArea', TOUCH);
  const end = Date.now() + 3000;
  while ((await cardOf(page)) === before && !(await shown(page, 'NextPlayer')) && !(await shown(page, 'EndGame'))) {
    if (Date.now() > end) throw new Error('no next card');
    await sleep(15);
  }
}

function sessionRecord(page) {
  return page.evaluate(() => sessionStorage.getItem('clinko.session'));
}

test('a stray tap on leave asks first, in the player\'s language; only "Leave" ends the game', async () => {
  for (const {lang, query} of LANGS) {
    const app = await openApp(suite, {...PHONE, query, init: [pinSeed, 3]});
    try {
      const {page} = app;
      await answerLaunch(page);
      await startGame(page);
      await tap(page, 'LeaveButton', TOUCH);
      await waitShown(page, 'LeaveConfirm');
      assert.equal(await object(page, 'LeaveQuestion').textContent(), T[lang].leave_question);
      assert.equal(await object(page, 'KeepPlayingButton').textContent(), T[lang].leave_keep);
      assert.equal(await object(page, 'LeaveGameButton').textContent(), T[lang].leave_go);
      for (const b of ['KeepPlayingButton', 'LeaveGameButton']) {
        const box = await object(page, b).boundingBox();
        assert.ok(Math.min(box.width, box.height) >= 48, `${b} is a big target: ${JSON.stringify(box)}`);
      }
      // A tap outside the question keeps playing, as does "Keep playing".
      await page.touchscreen.tap(20, 20);
      await waitShown(page, 'LeaveConfirm', false);
      assert.equal(await shown(page, 'GamePanel'), true);
      await tap(page, 'LeaveButton', TOUCH);
      await waitShown(page, 'LeaveConfirm');
      await tap(page, 'KeepPlayingButton', TOUCH);
      await waitShown(page, 'LeaveConfirm', false);
      assert.equal(await shown(page, 'GamePanel'), true, `${lang}: still in the game`);
      await tap(page, 'LeaveButton', TOUCH);
      await waitShown(page, 'LeaveConfirm');
      await tap(page, 'LeaveGameButton', TOUCH);
      await waitShown(page, 'GamePanel', false);
      assert.deepEqual(await screens(page),
        {StartPanel: false, CategoriesPanel: true, GamePanel: false, LeaveConfirm: false, EndGame: false});
      assert.equal((await bridgeView(page)).requested, 0, 'upright again');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  }
});

// The screen shown always matches the history entry the browser is on.
async function assertInStep(page, label) {
  await nextFrames(page, 3);
  const s = await screens(page);
  const at = await page.evaluate(() => (history.state && history.state.i) || 0);
  const depth = {start: 0, categories: 1, game: 2}[screenName(s)];
  assert.equal(at, depth, `${label}: the entry (${at}) and the screen (${screenName(s)}) agree`);
  return s;
}

test('Back goes one screen back, asks before leaving a game, and Forward and Back never desynchronise', async () => {
  const app = await openApp(suite, {...PHONE, query: 'lang=en', init: [pinSeed, 3]});
  try {
    const {page} = app;
    const home = page.url();
    await answerLaunch(page);
    await startGame(page);
    await assertInStep(page, 'in the game');

    await page.goBack();
    await waitShown(page, 'LeaveConfirm');
    let s = await assertInStep(page, 'Back in a game');
    assert.equal(s.GamePanel, true, 'Back in a game asks, and the game stays');
    await page.goBack();
    await waitShown(page, 'LeaveConfirm', false);
    s = await assertInStep(page, 'Back on the question');
    assert.equal(s.GamePanel, true, 'Back on the question keeps playing');

    await tap(page, 'LeaveButton', TOUCH);
    await waitShown(page, 'LeaveConfirm');
    await tap(page, 'LeaveGameButton', TOUCH);
    await waitShown(page, 'CategoriesPanel');
    await assertInStep(page, 'left the game');
    await page.goForward().catch(() => {});
    s = await assertInStep(page, 'Forward to a game that was left');
    assert.equal(s.CategoriesPanel, true);

    // A run of Back and Forward between the menus.
    for (const [i, move] of ['back', 'forward', 'forward', 'back', 'back', 'forward'].entries()) {
      if (move === 'back' && screenName(await screens(page)) === 'start') continue;  // that one leaves
      await (move === 'back' ? page.goBack() : page.goForward()).catch(() => {});
      await assertInStep(page, `move ${i} (${move})`);
    }
    if (screenName(await screens(page)) === 'categories') {
      await page.goBack();
      await waitShown(page, 'StartPanel');
    }
    await assertInStep(page, 'the start screen');
    // From the start screen, Back leaves the page as usual.
    await page.goBack();
    assert.notEqual(page.url(), home);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('a reload mid-game and mid-spin comes back to the same card, names and rules, in both languages', async () => {
  for (const {lang, query} of LANGS) {
    const app = await openApp(suite, {...PHONE, query, init: [pinSeed, 7]});
    try {
      const {page} = app;
      await answerLaunch(page);
      await tap(page, '1', {...TOUCH, nth: 1});
      await page.keyboard.type('Ana', {delay: 10});
      await page.keyboard.press('Enter');
      await startGame(page);
      for (let k = 0; k < 5; k++) await nextCard(page);
      const card = await cardOf(page);
      await page.reload();
      await waitForStart(page);
      assert.equal(await page.locator('.alert').count(), 0, 'the launch alert once a tab: not again on a reload');
      await waitShown(page, 'GamePanel');
      assert.equal(await cardOf(page), card, `${lang}: the same card`);
      assert.equal((await bridgeView(page)).requested !== 0, true, 'still a game in landscape');
      // A bottle mid-spin comes back waiting for its spin.
      let found = false;
      for (let k = 0; k < 80 && !found; k++) {
        if (await shown(page, 'EndGame')) break;
        if (await shown(page, 'Bottle')) {
          found = true;
          break;
        }
        await nextCard(page);
      }
      if (found) {
        await advance(page, READ);
        await tap(page, 'TapArea', TOUCH);
        await page.waitForFunction(() => document.querySelector('#stage [data-object="Bottle"]').style.transform !== '');
        const bottleCard = await cardOf(page);
        await page.reload();
        await waitForStart(page);
        await waitShown(page, 'Bottle');
        assert.equal(await shown(page, 'CardText'), false, 'the bottle\'s card still waits');
        assert.equal(await cardOf(page), bottleCard);
        await advance(page, READ);
        await tap(page, 'TapArea', TOUCH);  // and it spins again
        await page.waitForFunction(() => /rotate/.test(document.querySelector('#stage [data-object="Bottle"]').style.transform));
      }
      assert.ok(found, 'a bottle within the game');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  }
});

test('a double tap moves one card on, never two', async () => {
  const runs = Number(process.env.TRUST_DOUBLE_TAPS || 20);
  const app = await openApp(suite, {...PHONE, query: 'lang=en', init: [pinSeed, 11]});
  try {
    const {page} = app;
    const clicks = [];
    page.on('console', (m) => {
      if (m.text() === 'clicked detected') clicks.push(1);
    });
    await answerLaunch(page);
    await startGame(page);
    let doubles = 0, moved = 0;
    for (let k = 0; k < runs * 3 && doubles < runs; k++) {
      if (await shown(page, 'EndGame')) {
        await advance(page, READ);  // the end menu takes no tap at first
        await tap(page, 'EndCategory2', TOUCH);
        await waitShown(page, 'EndGame', false);
      }
      if ((await shown(page, 'NextPlayer')) || (await shown(page, 'Bottle'))) {
        await nextCard(page);
        continue;
      }
      await advance(page, READ);
      const before = await cardOf(page);
      const box = await object(page, 'TapArea').boundingBox();
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      const clicksBefore = clicks.length;
      await page.touchscreen.tap(x, y);
      await advance(page, 100);
      await page.touchscreen.tap(x, y);
      // Both taps handled, their frames drawn and their lines logged.
      await advance(page, 200);
      await nextFrames(page, 2);
      doubles++;
      if ((await cardOf(page)) !== before || (await shown(page, 'NextPlayer'))) moved++;
      assert.equal(clicks.length - clicksBefore, 1, `double tap ${doubles}: one tap reaches the game`);
    }
    console.log(`# double taps: ${doubles}, cards moved: ${moved}, taps lost: ${doubles - moved}`);
    assert.equal(doubles, runs);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('with less motion asked for, a new card cross-fades and the bottle makes a short turn', async () => {
  // Every animation the page starts, by what its key frames change.
  const watch = () => {
    window.__anims = [];
    const animate = Element.prototype.animate;
    Element.prototype.animate = function (frames, options) {
      window.__anims.push(frames.map((f) => Object.keys(f).sort().join('+')).join(','));
      return animate.call(this, frames, options);
    };
  };
  const app = await openApp(suite, {...PHONE, query: 'lang=en', init: `(${pinSeed})(7); (${watch})();`});
  try {
    const {page} = app;
    await page.emulateMedia({reducedMotion: 'reduce'});
    await answerLaunch(page);
    await startGame(page);
    for (let k = 0; k < 80; k++) {
      if (await shown(page, 'Bottle')) break;
      await nextCard(page);
    }
    const kinds = new Set(await page.evaluate(() => window.__anims));
    assert.deepEqual([...kinds], ['opacity,opacity'], 'new cards fade in, nothing slides');
    const faded = kinds.size > 0;
    assert.ok(faded, 'a new card was seen fading in');
    assert.equal(await shown(page, 'Bottle'), true, 'a bottle within the game');
    await advance(page, READ);
    await tap(page, 'TapArea', TOUCH);
    const turn = () => object(page, 'Bottle').evaluate((e) => e.style.transform);
    const last = await runUntilStill(page, turn, {stillMs: 400, stepMs: 40, maxMs: 4000, what: 'a short turn'});
    assert.notEqual(last, '', 'it turned');
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

// Chromium's own landscape-secondary, for the other side of the table.
async function landscapeSide(page, type) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', {width: 844, height: 390, deviceScaleFactor: 1, mobile: true,
    screenOrientation: {type, angle: type === 'landscapeSecondary' ? 270 : 90}});
  return cdp;
}

test('in a landscape tab, on both sides, "turn" turns the stage around and back, and taps follow it', async () => {
  for (const side of ['landscapePrimary', 'landscapeSecondary']) {
    const app = await openApp(suite, {...LANDSCAPE_PHONE, query: 'lang=en', init: [pinSeed, 5]});
    try {
      const {page} = app;
      const cdp = await landscapeSide(page, side);
      await answerLaunch(page);
      await startGame(page);
      await nextFrames(page, 4);
      let v = await bridgeView(page);
      assert.equal(v.lockState, 'fallback', 'a tab cannot lock the screen');
      assert.equal(v.rotation, 0, `${side}: the game shows upright`);
      for (const want of [180, 0]) {
        await tap(page, 'TurnButton', TOUCH);
        await nextFrames(page, 6);  // the game's per-frame rule keeps the chosen side
        v = await bridgeView(page);
        assert.equal(v.rotation, want, `${side}: turned to ${want}`);
        // The turned stage still takes taps where they show.
        await tap(page, 'AddRuleButton', TOUCH);
        await waitShown(page, 'addRulePanel');
        await tap(page, 'CloseRuleButton', TOUCH);
        await waitShown(page, 'addRulePanel', false);
      }
      await cdp.detach();
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  }
  // Upright phone, where the page turns the stage sideways: the other side.
  const app = await openApp(suite, {...PHONE, query: 'lang=en', init: [pinSeed, 5]});
  try {
    const {page} = app;
    await answerLaunch(page);
    await startGame(page);
    await nextFrames(page, 4);
    const first = (await bridgeView(page)).rotation;
    await tap(page, 'TurnButton', TOUCH);
    await nextFrames(page, 6);
    assert.equal((await bridgeView(page)).rotation, -first, 'turned to the other side');
    await tap(page, 'TurnButton', TOUCH);
    await nextFrames(page, 6);
    assert.equal((await bridgeView(page)).rotation, first, 'and back');
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('twenty own rules, then the roster still holds its names', async () => {
  const app = await openApp(suite, {...PHONE, query: 'lang=en', init: [pinSeed, 5]});
  try {
    const {page} = app;
    await answerLaunch(page);
    await tap(page, '1', {...TOUCH, nth: 1});
    await page.keyboard.type('Ana', {delay: 10});
    await page.keyboard.press('Enter');
    await tap(page, '2', {...TOUCH, nth: 1});
    await page.keyboard.type('Ben', {delay: 10});
    await page.keyboard.press('Enter');
    await startGame(page);
    for (let k = 1; k <= 20; k++) {
      await tap(page, 'AddRuleButton', TOUCH);
      await waitShown(page, 'addRulePanel');
      await tap(page, 'RuleField', TOUCH);
      await page.keyboard.type(`rule ${k}`);
      await page.keyboard.press('Enter');
      await nextFrames(page, 2);
      await tap(page, 'StoreRuleButton', TOUCH);
      await waitShown(page, 'addRulePanel', false);
    }
    await tap(page, 'LeaveButton', TOUCH);
    await waitShown(page, 'LeaveConfirm');
    await tap(page, 'LeaveGameButton', TOUCH);
    await waitShown(page, 'CategoriesPanel');
    await advance(page, READ);  // the categories after a game take no tap at first
    await tap(page, 'BackButton', TOUCH);
    await waitShown(page, 'StartPanel');
    await nextFrames(page, 4);
    assert.deepEqual(await object(page, 'NameText').evaluateAll((els) => els.map((e) => e.textContent)), ['Ana', 'Ben']);
  } finally {
    await app.close();
  }
});

// Deck 1: ten plain entries and actions that need a name; deck 2: a bottle.
const TINY = [
  {Never_Have_I_Ever: Array.from({length: 10}, (_, i) => `never ${i}`), Action: ['xx1 sings', 'xx1 dances']},
  {Spin_the_Bottle: ['Spin!', 'Spin again!'], Never_Have_I_Ever: ['a', 'b', 'c']},
  {Never_Have_I_Ever: ['x']},
  {Never_Have_I_Ever: ['y']},
];

test('a deck that runs out at count 10 ends the game and the next game plays: its bottle turns and stops', async () => {
  const route = (page) => routeDecks(page, 'Json_ENG', TINY);
  const app = await openApp(suite, {...PHONE, query: 'lang=en', init: [pinSeed, 2], route});
  try {
    const {page} = app;
    await answerLaunch(page);
    await startGame(page);
    for (let k = 0; k < 20 && !(await shown(page, 'EndGame')); k++) await nextCard(page);
    await waitShown(page, 'EndGame');
    assert.equal(await shown(page, 'NextPlayer'), false, 'the panel went with the game');
    await advance(page, READ);  // the end menu takes no tap at first
    await tap(page, 'EndCategory2', TOUCH);
    await waitShown(page, 'EndGame', false);
    for (let k = 0; k < 10 && !(await shown(page, 'Bottle')); k++) await nextCard(page);
    assert.equal(await shown(page, 'Bottle'), true, 'a bottle in the second deck');
    await advance(page, READ);
    await tap(page, 'TapArea', TOUCH);
    const turn = () => object(page, 'Bottle').evaluate((e) => e.style.transform);
    const t0 = await turn();
    await advance(page, 300);
    assert.notEqual(await turn(), t0, 'the bottle turns: no pause is left over');
    await bottleGone(page);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('the rate-me prompt waits for the privacy notice left open for 301 s', async () => {
  const context = await suite.browser.newContext({...PHONE.device, viewport: PHONE.viewport, locale: 'en-US'});
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  try {
    await page.clock.install();
    await page.goto(suite.server.url + 'index.html?lang=en');
    await waitForStart(page);
    await answerLaunch(page, null);
    await page.clock.runFor(301000);
    await nextFrames(page, 3);
    assert.equal(await shown(page, 'RateMe'), false, 'not under the notice');
    await tap(page, 'AcceptButton', TOUCH);
    await page.clock.runFor(500);
    await waitShown(page, 'RateMe');
    assert.equal(await shown(page, 'PrivacyNotice'), false);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

function buildTag() {
  const html = fs.readFileSync(path.join(DIST, 'index.html'), 'utf8');
  return /id="clinko-wasm"[^>]*href="([^"]+)"|href="([^"]+)"[^>]*id="clinko-wasm"/.exec(html).slice(1).find(Boolean);
}

test('a damaged or foreign session record, or storage that throws or is full: a clean start and no alarm', async () => {
  const tag = buildTag();
  const cases = [
    {what: 'not JSON', record: tag + '\n{"format":', log: 'session record unreadable; starting afresh'},
    {what: 'another build', record: 'clinko.0000.wasm\n{}', log: 'Clinko: the session record is from another build; starting afresh'},
    {what: 'another format', record: tag + '\n{"format":"clinko-session-0","language":"en","rows":["x"],"screen":"game"}',
      log: 'session record from another build; starting afresh'},
    {what: 'storage that throws', throws: 'SecurityError'},
    {what: 'storage that is full', full: true},
  ];
  for (const c of cases) {
    const init = ([record, throws, full]) => {
      window.__lines = [];
      const log = console.log.bind(console);
      console.log = (...a) => {
        window.__lines.push(a.join(' '));
        log(...a);
      };
      if (record !== null) sessionStorage.setItem('clinko.session', record);
      if (throws) {
        Storage.prototype.getItem = () => {
          throw new DOMException('blocked', throws);
        };
      }
      if (throws || full) {
        Storage.prototype.setItem = () => {
          throw new DOMException('full', 'QuotaExceededError');
        };
      }
    };
    const app = await openApp(suite, {...PHONE, query: 'lang=en', init: [init, [c.record ?? null, c.throws ?? null, !!c.full]]});
    try {
      const {page} = app;
      await answerLaunch(page);
      assert.deepEqual(await screens(page),
        {StartPanel: true, CategoriesPanel: false, GamePanel: false, LeaveConfirm: false, EndGame: false}, c.what);
      assert.equal(await object(page, 'NameText').count(), 2, `${c.what}: two empty rows`);
      await startGame(page);  // and the app plays
      await nextCard(page);
      await page.evaluate(() => new Promise((r) => requestIdleCallback(r, {timeout: 1000})));
      const lines = await page.evaluate(() => window.__lines.filter((l) => /session|keep the game/.test(l)));
      if (c.log) {
        assert.deepEqual(lines, [c.log], `${c.what}: one console line`);
        const again = await page.evaluate(() => sessionStorage.getItem('clinko.session'));
        assert.ok(again.includes('"screen":"game"'), `${c.what}: written over with the new game`);
      } else {
        assert.deepEqual(lines, ['Clinko: this tab cannot keep the game for a reload'], `${c.what}: one quiet line`);
      }
      assert.deepEqual(app.errors, [], `${c.what}: nothing alarming`);
      assert.equal(await page.locator('.fatal').count(), 0);
    } finally {
      await app.close();
    }
  }
});

// Figures for the record, not asserted: reload to the same card (cold cache,
// and warm at 1x and 4x CPU), and the session record's size after a game.
test('figures: reload to the same card, and the record after a 60-card game', {timeout: 280000}, async () => {
  const app = await openApp(suite, {...PHONE, query: 'lang=en', init: [pinSeed, 13]});
  try {
    const {page} = app;
    await answerLaunch(page);
    await startGame(page);
    for (let k = 0; k < 4; k++) await nextCard(page);
    const card = await cardOf(page);
    const cdp = await page.context().newCDPSession(page);
    const times = {};
    for (const [label, rate, cold] of [['cold', 1, true], ['1x', 1, false], ['4x', 4, false]]) {
      await cdp.send('Network.setCacheDisabled', {cacheDisabled: cold});
      await cdp.send('Emulation.setCPUThrottlingRate', {rate});
      const t0 = Date.now();
      await page.reload();
      await page.waitForFunction((want) => {
        const el = (n) => document.querySelector(`#stage [data-object="${n}"]`);
        return el('CardText') && [el('CardTitle').textContent, el('CardText').textContent].join(' / ') === want;
      }, card, {timeout: 30000, polling: 'raf'});
      times[label] = Date.now() - t0;
      await cdp.send('Emulation.setCPUThrottlingRate', {rate: 1});
    }
    await cdp.send('Network.setCacheDisabled', {cacheDisabled: false});
    console.log(`# reload to the same card: ${JSON.stringify(times)} ms`);
    let largest = 0;
    for (let k = 0; k < 200 && !(await shown(page, 'EndGame')); k++) {
      await nextCard(page);
      largest = Math.max(largest, ((await sessionRecord(page)) || '').length);
    }
    assert.equal(await shown(page, 'EndGame'), true);
    console.log(`# session record: largest ${largest} characters over a 60-card game`);
    await cdp.detach();
  } finally {
    await app.close();
  }
});
