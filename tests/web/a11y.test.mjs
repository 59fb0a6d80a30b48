// What the app owes players beyond the game itself: every screen passes an
// accessibility audit (axe-core) on a phone in both languages and on a
// tablet, the screen stays on during a game and only then, the longest card
// fits the smallest phone, and the bottle vibrates once when it has chosen.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {ROOT, leaveGame, nextFrames, object, opacityOf, openApp, readPause, routeDecks, rowShows, runUntil, shownText, tap, test, webSuite,
  withApp} from './helpers.mjs';

const suite = webSuite();
const TOUCH = {touch: true};
const DEVICE = {hasTouch: true, isMobile: true, serviceWorkers: 'block'};
// On the test's clock: a card is read by running it past the guard.
const PHONE = {query: '', viewport: {width: 390, height: 844}, device: DEVICE, clock: true};
const TABLET = {query: '', viewport: {width: 1024, height: 1366}, device: DEVICE, clock: true};
const SMALL_PHONE = {query: '', viewport: {width: 360, height: 640}, device: DEVICE, clock: true};
const LANGS = {
  en: {query: '', file: 'Json_ENG'},
  fr: {query: 'lang=fr', file: 'Json_FR'},
};
const AXE_FILE = path.join(ROOT, 'node_modules/axe-core/axe.min.js');
if (!fs.existsSync(AXE_FILE)) throw new Error('axe-core is not installed: run npm install --no-audit --no-fund');
const AXE = fs.readFileSync(AXE_FILE, 'utf8');
const decksOf = (lang) => JSON.parse(fs.readFileSync(path.join(ROOT, `data/${LANGS[lang].file}.json`), 'utf8'));

// The game's decks replaced by `decks` before the page loads.
function serveDecks(lang, decks) {
  return (page) => routeDecks(page, LANGS[lang].file, decks);
}

// What the player sees of an object, 0 to 1 (0 when it is not there).
const seen = `(name) => {
  const el = document.querySelector('#stage [data-object="' + name + '"]');
  return el ? (${opacityOf})(el) : 0;
}`;

// What runs in the page before its scripts: the pieces given, and `seen`.
const initScript = (...parts) => [...parts, `window.__seen = ${seen};`].join('\n;');

// Waits until every named object is fully shown (fades take a few frames),
// or with `gone`, until none shows at all.
function fullyShown(page, ...names) {
  return page.waitForFunction((list) => list.every((n) => window.__seen(n) === 1), names);
}
function gone(page, name) {
  return page.waitForFunction((n) => window.__seen(n) === 0, name);
}

function cardState(page) {
  return page.evaluate(() => {
    const text = (n) => document.querySelector(`#stage [data-object="${n}"]`).textContent;
    return {title: text('CardTitle'), text: text('CardText'), end: window.__seen('EndGame')};
  });
}

// The launch's alert, then the privacy notice under it.
async function passLaunch(page, onAlert = async () => {}, onNotice = async () => {}) {
  const dialog = page.locator('[role="dialog"]');
  await dialog.waitFor();
  await onAlert();
  await dialog.locator('button').tap();
  await dialog.waitFor({state: 'detached'});
  await fullyShown(page, 'PrivacyNotice');
  await onNotice();
  await tap(page, 'AcceptButton', TOUCH);
  await fullyShown(page, 'StartPanel');
  await gone(page, 'PrivacyNotice');
}

// Types a name into a roster row with the on-screen keyboard.
async function typeName(page, row, name) {
  await (row < 2 ? tap(page, String(row + 1), {...TOUCH, nth: 1}) : tap(page, 'AddPlayerButton', TOUCH));
  await page.waitForFunction(() => document.activeElement?.id === 'keyboard');
  await page.keyboard.insertText(name);
  await rowShows(page, row, name);
  // Enter goes on to the next row, if there is one; Escape closes the keyboard there.
  await page.keyboard.press('Enter');
  if (await page.evaluate(() => document.activeElement?.id === 'keyboard')) await page.keyboard.press('Escape');
}

async function openDecks(page) {
  await tap(page, 'StartButton', TOUCH);
  await fullyShown(page, 'CategoriesPanel', 'Category1Button');
}

async function startGame(page) {
  await tap(page, 'Category1Button', TOUCH);
  await fullyShown(page, 'GamePanel');
  await page.waitForFunction(() => document.querySelector('#stage [data-object="CardTitle"]').textContent !== '');
}

// ---- the audit ----

const AXE_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];

// Faults the audit once found, each checked again where it showed.
const FOUND = [
  {rule: 'aria-dialog-name', on: (t) => t === '.alert', screen: 'launch',
    what: 'the launch alert (a dialog without a title) is named by its message'},
  {rule: 'aria-input-field-name', on: (t) => /data-object="NameField"/.test(t), screen: 'roster',
    what: 'the roster\'s name fields have a name'},
  {rule: 'region', on: (t) => t === '#keyboard', screen: 'roster',
    what: 'the text entry field is inside a landmark'},
];

function runAxe(page, rules) {
  return page.evaluate(async ([tags, only]) => {
    const r = await window.axe.run(document, {runOnly: only ? {type: 'rule', values: only} : {type: 'tag', values: tags},
      resultTypes: ['violations', 'incomplete']});
    const flat = (list) => list.flatMap((v) => v.nodes.map((n) => ({rule: v.id, target: n.target.join(' '),
      summary: n.failureSummary, data: (n.any[0] || {}).data || null})));
    return {violations: flat(r.violations), incomplete: flat(r.incomplete)};
  }, [AXE_TAGS, rules || null]);
}

// axe leaves undecided the contrast of text over a picture or over several
// elements. Such text is measured here against the pixels behind it, in a
// screenshot taken with that text hidden: each label gets the contrast that
// 95% of the pixels of its box reach (a decoration may pass under a word).
async function contrastOverPictures(page, targets) {
  const boxes = await page.evaluate((sels) => sels.map((sel) => {
    const el = document.querySelector(sel);
    let alpha = 1;
    for (let e = el; e && e.id !== 'stage'; e = e.parentElement) alpha *= parseFloat(getComputedStyle(e).opacity);
    const m = /rgba?\((\d+), (\d+), (\d+)(?:, ([\d.]+))?\)/.exec(getComputedStyle(el).color);
    const r = el.getBoundingClientRect();
    el.style.visibility = 'hidden';
    return {fg: [+m[1], +m[2], +m[3]], alpha: alpha * (m[4] === undefined ? 1 : +m[4]),
      x0: Math.max(r.left, 0), y0: Math.max(r.top, 0), x1: Math.min(r.right, innerWidth), y1: Math.min(r.bottom, innerHeight)};
  }), targets);
  const png = await page.screenshot({animations: 'disabled'});
  return page.evaluate(async ([sels, list, b64]) => {
    for (const sel of sels) document.querySelector(sel).style.visibility = '';
    const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], {type: 'image/png'}));
    const ctx = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    ctx.drawImage(bitmap, 0, 0);
    const k = bitmap.width / innerWidth;
    // WCAG's relative luminance and contrast ratio.
    const lum = (rgb) => {
      const c = (v) => ((v /= 255) <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
      return 0.2126 * c(rgb[0]) + 0.7152 * c(rgb[1]) + 0.0722 * c(rgb[2]);
    };
    return list.map(({fg, alpha, x0, y0, x1, y1}) => {
      const [x, y, w, h] = [x0, y0, x1 - x0, y1 - y0].map((v) => Math.round(v * k));
      if (w < 1 || h < 1) return Infinity;
      const px = ctx.getImageData(x, y, w, h).data;
      const ratios = [];
      for (let i = 0; i < px.length; i += 4) {
        const bg = [px[i], px[i + 1], px[i + 2]];
        const [a, b] = [lum(bg.map((v, j) => alpha * fg[j] + (1 - alpha) * v)) + 0.05, lum(bg) + 0.05];
        ratios.push(Math.max(a, b) / Math.min(a, b));
      }
      ratios.sort((p, q) => p - q);
      return ratios[Math.floor(ratios.length * 0.05)];
    });
  }, [targets, boxes, png.toString('base64')]);
}

// One screen's audit: the rules' violations other than the known faults,
// and the contrast of the text axe could not decide. Text that another
// element covers (a panel over the card) is not seen, so not measured.
async function audit(page, screen) {
  // What is measured is the screen at rest: no animation running (the
  // alert's entrance) and two frames drawn since the last change.
  await page.waitForFunction(() => document.getAnimations().length === 0);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const {violations, incomplete} = await runAxe(page);
  const faults = violations.map((v) => `${screen}: ${v.rule} on ${v.target}: ${v.summary}`);
  const open = incomplete.filter((n) => n.rule === 'color-contrast' && n.data && n.data.messageKey !== 'bgOverlap');
  const ratios = open.length ? await contrastOverPictures(page, open.map((n) => n.target)) : [];
  open.forEach((n, i) => {
    const want = parseFloat(n.data.expectedContrastRatio);
    if (!(ratios[i] >= want)) faults.push(`${screen}: contrast ${ratios[i].toFixed(2)} < ${want} on ${n.target}`);
  });
  return faults;
}

// A small deck of real entries in which every kind of card but the bottle's
// comes once (the bottle's is audited with its spin, below), so that a game
// shows each card face and then its end.
function auditDecks(lang) {
  const d = decksOf(lang)[0];
  const plain = (t) => !t.includes('xx');
  const rule = d.Rule.findIndex((t, i) => i % 2 === 0 && plain(t) && plain(d.Rule[i + 1]));
  const deck = {Never_Have_I_Ever: [d.Never_Have_I_Ever.find(plain)],
    Rule: d.Rule.slice(rule, rule + 2), Action: [d.Action.find(plain)]};
  return [deck, deck, deck, deck];
}

const AUDITS = [
  {label: 'phone, English', profile: PHONE, lang: 'en'},
  {label: 'phone, French', profile: PHONE, lang: 'fr'},
  {label: 'tablet, English', profile: TABLET, lang: 'en'},
];

for (const run of AUDITS) {
  test(`every screen passes the accessibility audit (${run.label})`, async () => {
    await withApp(suite, {...run.profile, query: LANGS[run.lang].query, init: initScript(AXE),
      route: serveDecks(run.lang, auditDecks(run.lang))}, async ({page}) => {
      const faults = [];
      const check = async (screen) => faults.push(...await audit(page, screen));
      await passLaunch(page, () => check('launch alert'), () => check('privacy notice'));
      await typeName(page, 0, 'Ana');
      await check('roster');
      await openDecks(page);
      await check('decks');
      await startGame(page);
      const faces = new Set();
      for (let step = 0; ; step++) {
        assert.ok(step < 20, 'the small deck ends within 20 cards');
        const s = await cardState(page);
        if (s.end === 1) break;
        await fullyShown(page, 'CardText');
        faces.add(s.title);
        await check(`card "${s.title || s.text}"`);
        if (step === 0) {
          await tap(page, 'AddRuleButton', TOUCH);
          await fullyShown(page, 'addRulePanel');
          await check('rule');
          await tap(page, 'RuleField', TOUCH);
          await page.keyboard.insertText(run.lang === 'fr' ? 'Qui rit boit' : 'Whoever laughs drinks');
          await page.keyboard.press('Enter');
          await tap(page, 'StoreRuleButton', TOUCH);
          await gone(page, 'addRulePanel');
        }
        await readPause(page);
        await tap(page, 'TapArea', TOUCH);
        await page.waitForFunction((before) => {
          const text = (n) => document.querySelector(`#stage [data-object="${n}"]`).textContent;
          return window.__seen('EndGame') === 1 || JSON.stringify([text('CardTitle'), text('CardText')]) !== before;
        }, JSON.stringify([s.title, s.text]));
      }
      assert.ok(faces.size >= 4, `every kind of card came (${[...faces]})`);
      await fullyShown(page, 'EndGame', 'EndMenuButton');
      await check('end of game');
      assert.deepEqual(faults, []);
    });
  });
}

// The faults found once, each where it showed.
const REACH = {
  launch: (page) => page.locator('[role="dialog"]').waitFor(),
  roster: (page) => passLaunch(page),
};
for (const k of FOUND) {
  test(`${k.what} (${k.rule}, ${k.screen} screen)`, async () => {
    const app = await openApp(suite, {...PHONE, init: initScript(AXE)});
    try {
      await REACH[k.screen](app.page);
      const {violations} = await runAxe(app.page, [k.rule]);
      assert.deepEqual(violations.filter((v) => k.on(v.target)).map((v) => v.target), []);
    } finally {
      await app.close();
    }
  });
}

// ---- what a screen reader says ----

const T = JSON.parse(fs.readFileSync(path.join(ROOT, 'data/translation.json'), 'utf8'));

// Chromium's own accessibility node of the element `selector` names.
async function axNode(cdp, selector) {
  const {root} = await cdp.send('DOM.getDocument', {depth: 0});
  const {nodeId} = await cdp.send('DOM.querySelector', {nodeId: root.nodeId, selector});
  assert.ok(nodeId, `${selector} is on the page`);
  const {nodes} = await cdp.send('Accessibility.getPartialAXTree', {nodeId, fetchRelatives: false});
  const live = (nodes[0].properties || []).find((p) => p.name === 'live');
  return {ignored: nodes[0].ignored, live: live ? live.value.value : null};
}

// A live region is read when its text changes while it is on the page; one
// that comes with its text (it showed, or it was added) is not. So the badge's
// words must come into a polite region that was there, exposed, on the card before.
for (const lang of Object.keys(LANGS)) {
  test(`the end of a rule is read out by a screen reader, in the player's language (${lang})`, async () => {
    const d = decksOf(lang)[0];
    const plain = (t) => !t.includes('xx');
    const rule = d.Rule.findIndex((t, i) => i % 2 === 0 && plain(t) && plain(d.Rule[i + 1]));
    const deck = {Never_Have_I_Ever: d.Never_Have_I_Ever.filter(plain).slice(0, 8), Rule: d.Rule.slice(rule, rule + 2)};
    const words = T[lang].rule_over;
    await withApp(suite, {...PHONE, query: LANGS[lang].query, init: initScript(),
      route: serveDecks(lang, [deck, deck, deck, deck])}, async ({page}) => {
      await passLaunch(page);
      await openDecks(page);
      await startGame(page);
      const cdp = await page.context().newCDPSession(page);
      // Each polite region a screen reader follows, marked with the card it was seen on.
      const mark = (step) => page.evaluate((k) => {
        for (const el of document.querySelectorAll('#stage [aria-live="polite"]')) {
          if (el.checkVisibility({visibilityProperty: true}) && !el.closest('[aria-hidden="true"], [inert]')) el.dataset.heard = k;
          else delete el.dataset.heard;
        }
      }, String(step));
      const badgeRegion = () => page.evaluate((w) => {
        const el = [...document.querySelectorAll('#stage [aria-live="polite"]')].find((e) => e.textContent === w);
        return el ? {heard: el.dataset.heard || null, name: el.dataset.object} : null;
      }, words);
      let step = 0;
      for (;; step++) {
        assert.ok(step < 12, 'the rule ends within 12 cards');
        await fullyShown(page, 'CardText');
        if (await page.evaluate(() => window.__seen('StopBadge')) === 1) break;
        assert.equal(await badgeRegion(), null, 'no card but the rule\'s end says it');
        await mark(step);
        await readPause(page);
        const before = await page.evaluate(() => document.querySelector('#stage [data-object="CardText"]').textContent);
        await tap(page, 'TapArea', TOUCH);
        await page.waitForFunction((b) => document.querySelector('#stage [data-object="CardText"]').textContent !== b, before);
      }
      const region = await badgeRegion();
      assert.ok(region, `a polite live region says "${words}" with the badge`);
      assert.equal(region.heard, String(step - 1), 'that region was on the page, exposed, on the card before');
      assert.deepEqual(await axNode(cdp, `#stage [data-object="${region.name}"]`), {ignored: false, live: 'polite'});
      // The next card takes the words back, so that they are said again at the next rule's end.
      await readPause(page);
      await tap(page, 'TapArea', TOUCH);
      await page.waitForFunction(() => window.__seen('StopBadge') === 0);
      assert.equal(await badgeRegion(), null);
    });
  });
}

// ---- the device's services ----

// The screen wake lock and the vibrator as a phone's browser gives them,
// recorded. A lock is a sentinel per request, released by the page or, once
// the page is hidden, by the browser; `document.hidden` is set by the test.
// With `wake.slow`, a request waits for `wake.grant()`.
function fakeDevice() {
  const wake = {log: [], held: [], slow: false, pending: [], hidden: false};
  window.__wake = wake;
  window.__vibrations = [];
  Object.defineProperty(Document.prototype, 'visibilityState', {configurable: true, get: () => (wake.hidden ? 'hidden' : 'visible')});
  Object.defineProperty(Document.prototype, 'hidden', {configurable: true, get: () => wake.hidden});
  const sentinel = () => {
    const s = new EventTarget();
    s.type = 'screen';
    s.released = false;
    s.drop = (how) => {
      if (s.released) return;
      s.released = true;
      wake.held.splice(wake.held.indexOf(s), 1);
      wake.log.push(how);
      s.dispatchEvent(new Event('release'));
    };
    s.release = async () => s.drop('released');
    return s;
  };
  const lock = {
    request(type) {
      if (type !== 'screen' || wake.hidden) return Promise.reject(new DOMException('not now', 'NotAllowedError'));
      wake.log.push('requested');
      return new Promise((resolve) => {
        const give = () => {
          const s = sentinel();
          wake.held.push(s);
          resolve(s);
        };
        if (wake.slow) wake.pending.push(give);
        else give();
      });
    },
  };
  wake.grant = () => wake.pending.splice(0).forEach((give) => give());
  wake.setHidden = (hidden) => {
    wake.hidden = hidden;
    if (hidden) for (const s of [...wake.held]) s.drop('lost');
    document.dispatchEvent(new Event('visibilitychange'));
  };
  Object.defineProperty(Navigator.prototype, 'wakeLock', {configurable: true, get: () => lock});
  Navigator.prototype.vibrate = function (pattern) {
    const bottle = document.querySelector('#stage [data-object="Bottle"]');
    window.__vibrations.push({pattern, turn: bottle && bottle.style.transform});
    return true;
  };
}

const wakeState = (page) => page.evaluate(() => ({log: window.__wake.log.slice(), held: window.__wake.held.length}));

// Waits until the lock's record reads `log`, then a few frames more so that
// nothing else comes after it.
async function wakeLog(page, log, held) {
  await page.waitForFunction((want) => JSON.stringify(window.__wake.log) === want, JSON.stringify(log), {timeout: 3000})
    .catch(() => {});
  await nextFrames(page, 4);
  assert.deepEqual(await wakeState(page), {log, held});
}

async function hideAndShow(page) {
  await page.evaluate(() => window.__wake.setHidden(true));
  await nextFrames(page, 2);
  await page.evaluate(() => window.__wake.setHidden(false));
}

test('the screen is kept on during a game only, and again when the page shows again', async () => {
  const decks = decksOf('en').map((d) => ({Never_Have_I_Ever: d.Never_Have_I_Ever.slice(0, 1)}));
  const app = await openApp(suite, {...PHONE, init: initScript(`(${fakeDevice})()`), route: serveDecks('en', decks)});
  const {page} = app;
  try {
    await passLaunch(page);
    await hideAndShow(page);
    await openDecks(page);
    await wakeLog(page, [], 0);

    await startGame(page);
    await wakeLog(page, ['requested'], 1);
    // Hidden, the browser drops the lock; shown, the game asks again.
    await page.evaluate(() => window.__wake.setHidden(true));
    await wakeLog(page, ['requested', 'lost'], 0);
    await page.evaluate(() => window.__wake.setHidden(false));
    await wakeLog(page, ['requested', 'lost', 'requested'], 1);

    await leaveGame(page);
    await fullyShown(page, 'CategoriesPanel');
    await hideAndShow(page);
    await wakeLog(page, ['requested', 'lost', 'requested', 'released'], 0);

    // Left before the browser answers: the lock, once given, goes at once.
    await page.evaluate(() => {
      window.__wake.log.length = 0;
      window.__wake.slow = true;
    });
    await readPause();  // the categories after a game take no tap at first
    await startGame(page);
    await wakeLog(page, ['requested'], 0);
    await leaveGame(page);
    await fullyShown(page, 'CategoriesPanel');
    await page.evaluate(() => {
      window.__wake.slow = false;
      window.__wake.grant();
    });
    await wakeLog(page, ['requested', 'released'], 0);

    // The end of the game lets the screen sleep; the next game keeps it on.
    await readPause();
    await startGame(page);
    await wakeLog(page, ['requested', 'released', 'requested'], 1);
    await readPause(page);
    await tap(page, 'TapArea', TOUCH);
    await fullyShown(page, 'EndGame');
    await hideAndShow(page);
    await wakeLog(page, ['requested', 'released', 'requested', 'released'], 0);
    await readPause();  // nor does the end menu
    await tap(page, 'EndCategory2', TOUCH);
    await page.waitForFunction(() => window.__seen('EndGame') === 0);
    await wakeLog(page, ['requested', 'released', 'requested', 'released', 'requested'], 1);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

// ---- the longest card ----

// Long first names, all as long, so that any player a card names makes it
// as long.
const LONG_NAMES = ['Maximilienne', 'Christabelle', 'Constantinos'];
const withNames = (t) => t.replaceAll('xx1', LONG_NAMES[0]).replaceAll('xx2', LONG_NAMES[1]).replaceAll('xx3', LONG_NAMES[2]);
const NAME_OR_SLOT = new RegExp(`${LONG_NAMES.join('|')}|xx[123]`, 'g');

for (const lang of Object.keys(LANGS)) {
  test(`the longest card of the ${lang} content fits the smallest phone`, async () => {
    const entries = decksOf(lang).flatMap((d) => Object.values(d).flat()).map(shownText);
    const longest = entries.reduce((a, b) => (withNames(b).length > withNames(a).length ? b : a));
    // Every deck holds that one card; a rule's entries come in pairs.
    const deck = {Spin_the_Bottle: [], Never_Have_I_Ever: [longest], Rule: [longest, longest], Action: [longest]};
    const app = await openApp(suite, {...SMALL_PHONE, query: LANGS[lang].query, init: initScript(),
      route: serveDecks(lang, [deck, deck, deck, deck])});
    const {page} = app;
    try {
      await passLaunch(page);
      for (const [row, name] of LONG_NAMES.entries()) await typeName(page, row, name);
      await openDecks(page);
      await startGame(page);
      await fullyShown(page, 'CardText');
      await nextFrames(page, 2);
      const card = await object(page, 'CardText').evaluate((el) => {
        const txt = el.querySelector(':scope > .txt'), inner = txt.firstElementChild, r = el.getBoundingClientRect();
        return {text: el.textContent, sh: inner.scrollHeight, ch: txt.clientHeight, sw: inner.scrollWidth, cw: inner.clientWidth,
          box: [r.left, r.top, r.right, r.bottom], view: [innerWidth, innerHeight]};
      });
      assert.equal(card.text.length, withNames(longest).length);
      assert.equal(card.text.replace(NAME_OR_SLOT, '*'), longest.replace(NAME_OR_SLOT, '*'), 'the whole text, with names');
      assert.ok(card.sh <= card.ch + 1, `the text's height ${card.sh} fits the card's ${card.ch}`);
      assert.ok(card.sw <= card.cw + 1, `the text's width ${card.sw} fits the card's ${card.cw}`);
      const [x0, y0, x1, y1] = card.box;
      assert.ok(x0 >= 0 && y0 >= 0 && x1 <= card.view[0] && y1 <= card.view[1], `the card text ${card.box} is on the screen`);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
}

// ---- the bottle ----

test('the bottle vibrates the phone once, when it has come to rest and chosen; its card passes the audit', async () => {
  const decks = decksOf('en').map((d) => ({Spin_the_Bottle: d.Spin_the_Bottle.slice(0, 1)}));
  await withApp(suite, {...PHONE, init: initScript(AXE, `(${fakeDevice})()`), route: serveDecks('en', decks)}, async ({page}) => {
    await passLaunch(page);
    await openDecks(page);
    await startGame(page);
    await fullyShown(page, 'Bottle', 'CardTitle');
    const faults = await audit(page, 'bottle');
    await readPause(page);
    await tap(page, 'TapArea', TOUCH);
    // Untouched, the bottle comes to rest and, a moment later, shows its card.
    await runUntil(page, () => page.evaluate(() => window.__seen('CardText') === 1), {what: 'the bottle\'s card'});
    const rest = await object(page, 'Bottle').evaluate((e) => e.style.transform);
    const calls = await page.evaluate(() => window.__vibrations);
    assert.equal(calls.length, 1, `one vibration: ${JSON.stringify(calls)}`);
    const [{pattern, turn}] = calls;
    assert.ok(Number.isInteger(pattern) && pattern > 0 && pattern <= 100, `a short pulse, not ${pattern}`);
    assert.equal(turn, rest, 'the bottle was at rest when the phone vibrated');
    await fullyShown(page, 'CardTitle');
    faults.push(...await audit(page, 'the bottle\'s card'));
    assert.deepEqual(faults, []);
    await readPause(page);
    await tap(page, 'TapArea', TOUCH);
    await fullyShown(page, 'EndGame');
    assert.equal((await page.evaluate(() => window.__vibrations)).length, 1);
  });
});
