// The first screen comes with index.html: painted before the wasm arrives,
// in the device's language, then taken over by the engine element for
// element, and a tap made on it before the engine ran still counts.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {DIST, ROOT, object, openApp, tap, test, waitForStart, webSuite} from './helpers.mjs';

const suite = webSuite();
const TEXTS = JSON.parse(fs.readFileSync(path.join(ROOT, 'data/translation.json'), 'utf8'));
const PHONE = {viewport: {width: 390, height: 844}, device: {hasTouch: true, isMobile: true}};
const WASM_DELAY_MS = 2000;

// The app on its own scene, with the wasm (or another of its files) held back
// for a while; `served()` tells whether it has gone out yet.
async function openHeldBack(options, file = '**/clinko.*.wasm') {
  const held = {served: false, pictures: []};
  const app = await openApp(suite, {query: '', wait: false, waitUntil: 'commit', ...options, route: (page) => {
    page.on('request', (r) => /\/data\/pictures\//.test(r.url()) && held.pictures.push(new URL(r.url()).pathname));
    return page.route(file, async (route) => {
      await new Promise((r) => setTimeout(r, WASM_DELAY_MS));
      held.served = true;
      await route.continue();
    });
  }});
  app.pictures = held.pictures;
  return Object.assign(app, {served: () => held.served});
}

// Marks elements by a JS property, to tell later whether they are the same objects.
const mark = (page, selectors) => page.evaluate((list) => list.map((s) => {
  const el = document.querySelector(s);
  if (el) el._mark = s;
  return !!el;
}), selectors);
const marked = (page, selectors) => page.evaluate((list) => list.map((s) => document.querySelector(s)?._mark === s),
  selectors);

const KEPT = ['.alert button', '#stage [data-object="StartButton"]', '#stage [data-object="AcceptButton"]'];
// While the alert shows, the engine draws nothing of the notice behind it:
// the notice's controls are its own once it shows.
const KEPT_UNDER_ALERT = KEPT.slice(0, 2);

for (const {lang, locale, query, viewport} of [
  {lang: 'en', locale: 'en-US', query: '', viewport: PHONE.viewport},
  {lang: 'fr', locale: 'fr-FR', query: '', viewport: PHONE.viewport},
  // Another screen size than the one the build drew: the engine moves what differs.
  {lang: 'fr', locale: 'en-US', query: 'lang=fr', viewport: {width: 360, height: 640}},
]) {
  test(`the first screen paints before the wasm and the engine takes it over (${lang}, ${query || locale}, ${viewport.width}×${viewport.height})`, async () => {
    const app = await openHeldBack({locale, query, viewport, device: PHONE.device});
    try {
      const {page} = app;
      const ok = page.locator('.alert button');
      await ok.waitFor({state: 'visible', timeout: WASM_DELAY_MS});
      assert.equal(app.served(), false, 'painted before the wasm came');
      assert.equal(await page.locator('.alert p').textContent(), TEXTS[lang].disclaimer);
      assert.equal(await ok.evaluate((b) => b === document.activeElement), true, 'OK holds the focus');
      assert.equal(await object(page, 'Text1').textContent(), TEXTS[lang]['home-button']);
      // The privacy notice is there, unseen behind the alert until it is answered.
      assert.equal(await object(page, 'AcceptButton').count(), 1);
      assert.equal(await object(page, 'AcceptButton').isVisible(), false);
      assert.equal(await page.locator('#loading').isHidden(), true);
      assert.equal(await page.evaluate(() => document.documentElement.lang), lang);
      assert.deepEqual(await mark(page, KEPT), [true, true, true]);
      // Its pictures come a few tasks after its first paint, without the engine.
      await page.waitForFunction(() => !document.documentElement.classList.contains('pics-later'), null, {timeout: 1000});
      assert.equal(app.served(), false, 'pictures shown before the wasm came');
      // The classes the build drew (a hidden group's "gone" among them).
      const painted = await page.evaluate((l) => {
        const t = document.createElement('template');
        t.innerHTML = document.querySelector(`script[data-lang="${l}"]:not([data-prefs])`).textContent;
        // The notice behind the alert: kept, and hidden, without what it holds.
        return [...t.content.querySelectorAll('.o')].filter((e) => !e.parentElement?.closest('[data-object="PrivacyNotice"]'))
          .map((e) => `${e.dataset.object} ${e.className}` + (e.dataset.object === 'PrivacyNotice' ? ' gone' : ''));
      }, lang);
      await page.evaluate(() => document.querySelectorAll('#stage .o').forEach((e) => { e._painted = true; }));
      const classes = () => page.evaluate(() => [...document.querySelectorAll('#stage .o')].filter((e) => e._painted)
        .map((e) => `${e.dataset.object} ${e.className}`));

      await waitForStart(page);
      assert.equal(app.served(), true);
      assert.deepEqual(await marked(page, KEPT_UNDER_ALERT), [true, true], 'the same elements, not new ones');
      assert.deepEqual(await classes(), painted, 'kept with their classes (hidden groups stay hidden)');
      // Each element is the engine's, laid out for this screen: the panels fill it.
      const state = await page.evaluate(() => ({
        orphans: [...document.querySelectorAll('#stage .o')].filter((e) => !e._clinko).length,
        panel: Math.round(document.querySelector('#stage [data-object="StartPanel"]').getBoundingClientRect().height),
        alerts: document.querySelectorAll('.alert').length,
      }));
      assert.deepEqual(state, {orphans: 0, panel: viewport.height, alerts: 1});
      await ok.click();
      await page.locator('.alert').waitFor({state: 'detached'});
      await object(page, 'AcceptButton').waitFor({state: 'visible'});  // then the notice
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
}

// Before the wasm, or even before the page's script (on a slow link it comes
// well after the painted screen): index.html keeps the taps for it.
for (const [what, file] of [['the wasm', '**/clinko.*.wasm'], ['the page\'s script', '**/clinko.*.js']]) {
  test(`taps on the painted screen before the engine runs are delivered once it does (${what} held back)`, async () => {
    const app = await openHeldBack(PHONE, file);
    try {
      const {page} = app;
      await page.locator('.alert button').tap();
      await page.locator('.alert').waitFor({state: 'hidden'});
      // The privacy notice under the alert: its Continue closes it, once the engine has the tap.
      await tap(page, 'AcceptButton', {touch: true});
      assert.equal(app.served(), false, `tapped before ${what} came`);
      await waitForStart(page);
      await page.waitForFunction(() => {
        const n = document.querySelector('#stage [data-object="PrivacyNotice"]');
        return !n || getComputedStyle(n).visibility === 'hidden';
      }, null, {timeout: 5000});
      // The launch alert was answered: the engine's does not come back.
      assert.equal(await page.locator('.alert').count(), 0);
      assert.equal(await page.evaluate(() => document.getElementById('stage').inert), false);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
}

// A player who answered the privacy notice comes back: the roster is painted
// without it. Under preferences the build did not draw with, the page waits
// for the engine's own screen.
test('a returning player gets the screen of their answer, or none', async () => {
  const first = await openApp(suite, {...PHONE, query: ''});
  let store;
  try {
    await first.page.locator('.alert button').click();
    await tap(first.page, 'AcceptButton', {touch: true});
    await first.page.waitForFunction(() => localStorage.getItem('clinko.prefs') !== null);
    store = await first.page.evaluate(() => localStorage.getItem('clinko.prefs'));
    assert.deepEqual(first.errors, []);
  } finally {
    await first.close();
  }
  for (const [prefs, painted] of [[store, true], [store + '\n', false]]) {  // the second, unreadable
    const app = await openHeldBack({...PHONE, init: [(s) => localStorage.setItem('clinko.prefs', s), prefs]});
    try {
      const {page} = app;
      await page.waitForTimeout(WASM_DELAY_MS / 2);
      assert.equal(app.served(), false);
      const shown = async () => ({
        alert: await page.locator('.alert').count(),
        start: await object(page, 'StartButton').count(),
        notice: await object(page, 'AcceptButton').count(),
        loading: await page.locator('#loading').isVisible(),
      });
      assert.deepEqual(await shown(), painted ? {alert: 1, start: 1, notice: 0, loading: false}
        : {alert: 0, start: 0, notice: 0, loading: true}, JSON.stringify(prefs));
      if (painted) await mark(page, KEPT.slice(0, 2));
      await waitForStart(page);
      assert.deepEqual(await shown(), {alert: 1, start: 1, notice: 0, loading: false});
      if (painted) assert.deepEqual(await marked(page, KEPT.slice(0, 2)), [true, true]);
      // A store the engine cannot read counts as none: the notice comes back, after the alert.
      await page.locator('.alert button').click();
      if (!painted) await object(page, 'AcceptButton').waitFor();
      else assert.equal(await object(page, 'AcceptButton').count(), 0);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  }
});

// Each pixel of a screenshot, as [r, g, b], decoded by the browser.
const pixelsOf = (page, png) => page.evaluate(async (b64) => {
  const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
  const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const g = canvas.getContext('2d');
  g.drawImage(bitmap, 0, 0);
  const d = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
  const out = [];
  for (let i = 0; i < d.length; i += 4) out.push([d[i], d[i + 1], d[i + 2]]);
  return out;
}, png.toString('base64'));
const near = (p, q) => Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]) < 40;

// The pictures are in the page's style: the painted roster shows them with no
// request of their own (the logo file is the tab's icon), a tinted one in
// its colour and its own shape, and the engine's take-over leaves them as
// they were painted.
test('the painted pictures need no request, keep their tint and look the same once the engine runs', async () => {
  const page0 = fs.readFileSync(path.join(DIST, 'index.html'), 'utf8');
  const store = JSON.parse(/data-lang="en" data-prefs='([^']+)'/.exec(page0)[1].replace(/&#39;/g, "'").replace(/&amp;/g, '&'))[0];
  const app = await openHeldBack({...PHONE, init: [(s) => localStorage.setItem('clinko.prefs', s), store]});
  try {
    const {page} = app;
    await page.locator('.alert button').click();
    await page.locator('.alert').waitFor({state: 'hidden'});
    await page.waitForFunction(() => !document.documentElement.classList.contains('pics-later'), null, {timeout: 1000});
    const look = async () => {
      const shot = {};
      for (const name of ['AddPlayerButton', 'ShareButton']) {
        shot[name] = await pixelsOf(page, await page.locator(`#stage [data-object="${name}"] .pic`).screenshot());
      }
      return shot;
    };
    const painted = await look();
    assert.equal(app.served(), false, 'painted before the wasm came');
    // AddPlayerButton: a white drawing tinted #ffce54; ShareButton: white, as drawn.
    const tint = [255, 206, 84];
    const yellow = painted.AddPlayerButton.filter((p) => near(p, tint)).length / painted.AddPlayerButton.length;
    assert.ok(yellow > 0.05 && yellow < 0.6, `the tint fills the picture's shape, not its box: ${yellow}`);
    assert.equal(painted.ShareButton.filter((p) => near(p, tint)).length, 0);
    assert.ok(painted.ShareButton.some((p) => near(p, [255, 255, 255])), 'the untinted picture shows');

    await waitForStart(page);
    assert.deepEqual(await look(), painted, 'the same pixels once the engine has them');
    assert.deepEqual([...new Set(app.pictures)], ['/data/pictures/logo.svg']);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

// The SVG documents built while the page shows `classes`' pictures on new
// elements (after adding `rule` to its style), counted in a trace.
async function svgDocumentsBuilt(page, classes, rule) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (d) => events.push(...d.value));
  const done = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
  await cdp.send('Tracing.start', {categories: 'loading', transferMode: 'ReportEvents'});
  await page.evaluate(([list, css]) => {
    if (css) document.styleSheets[0].insertRule(css);
    for (const cls of list) {
      const o = document.createElement('div');
      o.className = 'o';
      o.style.cssText = 'left:0;top:0;width:80px;height:80px';
      const pic = document.createElement('div');
      pic.className = 'pic ' + cls;
      o.appendChild(pic);
      document.getElementById('stage').appendChild(o);
    }
    return new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50)));
  }, [classes, rule]);
  await cdp.send('Tracing.end');
  await done;
  await cdp.detach();
  return events.filter((e) => e.name === 'DocumentLoader::CommitNavigation' && e.ph === 'X').length;
}

// While the page waits for its script, the pictures no screen shows yet are
// built one an idle moment (after the painted screen's own), so that the
// screen that first shows one builds none; a picture never seen (the count's
// control) is built where it shows.
test('the later screens\' pictures are built ahead, on hidden elements, and the screens reuse them', async () => {
  const app = await openHeldBack(PHONE);
  try {
    const {page} = app;
    await page.locator('.alert').waitFor();
    await page.waitForFunction(() => [...document.styleSheets[0].cssRules]
      .filter((r) => /^\.p-\w+$/.test(r.selectorText)).every((r) => document.querySelector(r.selectorText)), null, {timeout: 10000});
    assert.equal(app.served(), false, 'built before the wasm came');
    const ahead = await page.evaluate(() => [...document.querySelectorAll('.pic')].filter((p) => !p.closest('#stage'))
      .map((p) => [p.className, p.closest('[aria-hidden="true"]') !== null, getComputedStyle(p).visibility]));
    const names = ahead.map(([c]) => c);
    assert.ok(names.includes('pic p-deck1') && names.includes('pic p-card'), names.join());
    // The painted screen's own come first, right after its paint.
    const painted = await page.evaluate(() => [...new Set([...document.querySelectorAll('.pic')]
      .filter((p) => p.parentElement.id !== 'pics-ahead').map((p) => p.className))]);
    assert.ok(painted.length > 0);
    assert.deepEqual(names.slice(0, painted.length).sort(), painted.sort());
    assert.ok(ahead.every(([, hidden, visibility]) => hidden && visibility === 'hidden'), JSON.stringify(ahead));

    const fresh = `.p-zz{--pic:url("data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 2 2'%3E` +
      `%3Crect width='1' height='1' fill='red'/%3E%3C/svg%3E")}`;
    assert.equal(await svgDocumentsBuilt(page, ['p-deck1', 'p-deck2', 'p-card']), 0, 'the deck pictures, built ahead');
    assert.equal(await svgDocumentsBuilt(page, ['p-zz'], fresh), 1, 'a picture never seen');
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});
