// Table mode on a phone and a tablet, held either way, in both languages:
// the card's title and text twice, the far copy turned 180°, the two copies'
// boxes apart and inside the screen, their text at the same size; the turn
// control and the rules drawer still work; off, the card is one again.
import assert from 'node:assert/strict';
import path from 'node:path';

import {nextFrames, openApp, pinSeed, readPause, tap, test, webSuite} from './helpers.mjs';

const suite = webSuite();
const SHOTS = process.env.CLINKO_SHOTS || '';  // a folder for screenshots, when asked
const DEVICE = {hasTouch: true, isMobile: true};
const SIZES = [
  {name: 'phone-portrait', viewport: {width: 390, height: 844}},
  {name: 'phone-landscape', viewport: {width: 844, height: 390}},
  {name: 'tablet-portrait', viewport: {width: 820, height: 1180}},
  {name: 'tablet-landscape', viewport: {width: 1180, height: 820}},
];
const TOUCH = {touch: true};

const shown = (page, name, on = true) => page.waitForFunction(([n, want]) => {
  const el = document.querySelector(`#stage [data-object="${n}"]`);
  if (!el) return !want;
  let a = 1;
  for (let e = el; e && e.id !== 'stage'; e = e.parentElement) {
    const s = getComputedStyle(e);
    if (s.visibility === 'hidden' || s.display === 'none') a = 0;
    a *= parseFloat(s.opacity);
  }
  return (a > 0.5) === want;
}, [name, on]);

async function startGame(page) {
  const alert = page.locator('.alert button');
  await alert.waitFor();
  await alert.tap();
  await shown(page, 'AcceptButton');
  await readPause();
  await tap(page, 'AcceptButton', TOUCH);
  await shown(page, 'StartButton');
  await readPause();
  await tap(page, 'StartButton', TOUCH);
  await shown(page, 'Category1Button');
  await readPause();
  await tap(page, 'Category1Button', TOUCH);
  await page.waitForFunction(() => document.querySelector('#stage [data-object="CardText"]')?.textContent);
  await readPause();
}

// The two copies as the player sees them: each label's text box and size.
const measure = (page) => page.evaluate(() => {
  const of = (n) => {
    const el = document.querySelector(`#stage [data-object="${n}"]`);
    const inner = el.querySelector('.txt > div');
    const r = inner.getBoundingClientRect();
    return {box: [r.left, r.top, r.right, r.bottom], size: parseFloat(getComputedStyle(inner).fontSize), text: el.textContent,
      fits: inner.scrollHeight <= inner.parentElement.clientHeight + 0.5};
  };
  return {near: [of('CardTitle'), of('CardText')], far: [of('CopyTitle'), of('CopyText')],
    screen: [window.innerWidth, window.innerHeight],
    turned: getComputedStyle(document.querySelector('#stage [data-object="TableCopy"]')).transform};
});

const overlap = (a, b) => Math.max(0, Math.min(a[2], b[2]) - Math.max(a[0], b[0])) * Math.max(0, Math.min(a[3], b[3]) - Math.max(a[1], b[1]));
const inside = (b, [w, h]) => b[0] >= -0.5 && b[1] >= -0.5 && b[2] <= w + 0.5 && b[3] <= h + 0.5;

async function checkTwice(page, where) {
  await shown(page, 'TableCopy');
  await page.waitForFunction(() => !document.querySelector('#stage .fitting'));
  await nextFrames(page, 3);
  const m = await measure(page);
  assert.match(m.turned, /^matrix\(-1, [-0-9.e]+, [-0-9.e]+, -1,/, `${where}: the far copy is turned 180°`);
  for (const i of [0, 1]) {
    const [near, far] = [m.near[i], m.far[i]];
    assert.equal(far.text, near.text, `${where}: the same words`);
    assert.equal(far.size, near.size, `${where}: the same size`);
    // (The longest cards overflow a phone's half even at the fitting's
    // smallest size; both copies then overflow alike.)
    assert.equal(far.fits, near.fits, `${where}: both fit alike: ${JSON.stringify([near, far])}`);
    if (i === 0) assert.ok(near.fits, `${where}: the title fits`);
    assert.ok(inside(near.box, m.screen) && inside(far.box, m.screen), `${where}: inside the screen ${JSON.stringify(m)}`);
  }
  for (const a of m.near) for (const b of m.far) assert.equal(overlap(a.box, b.box), 0, `${where}: the copies apart`);
  assert.equal(overlap(m.near[0].box, m.near[1].box), 0, `${where}: title and text apart`);
  return m;
}

for (const {name, viewport} of SIZES) {
  test(`table mode on a ${name}, in both languages`, async () => {
    for (const lang of ['en', 'fr']) {
      const app = await openApp(suite, {viewport, device: DEVICE, query: lang === 'fr' ? 'lang=fr' : '', init: [pinSeed, 3]});
      try {
        const {page} = app;
        await startGame(page);
        await tap(page, 'TableButton', TOUCH);
        const first = await checkTwice(page, `${name} ${lang}`);
        if (SHOTS) await page.screenshot({path: path.join(SHOTS, `table-${name}-${lang}.png`)});
        // The next card comes in both copies.
        await readPause();
        await tap(page, 'TapArea', TOUCH);
        await page.waitForFunction((t) => document.querySelector('#stage [data-object="CopyText"]').textContent !== t ||
          document.querySelector('#stage [data-object="Bottle"]'), first.far[1].text);
        // The turn control and the rules drawer, with table mode on.
        await readPause();
        await tap(page, 'TurnButton', TOUCH);
        await readPause();
        await tap(page, 'RulesToggle', TOUCH);
        await shown(page, 'RulesDrawer');
        await tap(page, 'RulesToggle', TOUCH);
        await shown(page, 'RulesDrawer', false);
        await shown(page, 'TableCopy');
        // Off: one card again.
        await readPause();
        await tap(page, 'TableButton', TOUCH);
        await shown(page, 'TableCopy', false);
        assert.deepEqual(app.errors, []);
      } finally {
        await app.close();
      }
    }
  });
}
