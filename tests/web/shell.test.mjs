// The app's frame on real screens: the category page's pages (dots, arrows,
// swipe, every deck at once on a tablet), a deck that cannot be played, a
// game on a tablet held upright, and the privacy pages in the app's look.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {ROOT, object, openApp, routeDecks, swipe, tap, test, webSuite} from './helpers.mjs';

const suite = webSuite();
const T = JSON.parse(fs.readFileSync(path.join(ROOT, 'data/translation.json'), 'utf8'));
const TOUCH = {touch: true};
const DEVICE = {hasTouch: true, isMobile: true, serviceWorkers: 'block'};
const PHONE = {viewport: {width: 390, height: 844}, device: DEVICE};
const TABLET = {viewport: {width: 820, height: 1180}, device: DEVICE};

// Until the scene object `name` shows (opacity 1 through its panels) or,
// with `shown` false, is hidden.
function untilShown(page, name, shown = true) {
  return page.waitForFunction(([n, want]) => {
    const el = document.querySelector(`#stage [data-object="${n}"]`);
    let a = el ? 1 : 0;
    for (let e = el; e && e.id !== 'stage'; e = e.parentElement) {
      const s = getComputedStyle(e);
      a *= s.visibility === 'hidden' ? 0 : parseFloat(s.opacity);
    }
    return want ? a === 1 : a === 0;
  }, [name, shown]);
}

// Past the launch alert and the privacy notice, to the category page.
async function toDecks(lang, where, route) {
  const app = await openApp(suite, {query: lang === 'fr' ? 'lang=fr' : '', locale: lang === 'fr' ? 'fr-FR' : 'en-US', ...where, route});
  const {page} = app;
  const dialog = page.locator('[role="dialog"]');
  await dialog.locator('button').tap();
  await dialog.waitFor({state: 'detached'});
  await untilShown(page, 'AcceptButton');
  await tap(page, 'AcceptButton', TOUCH);
  await untilShown(page, 'PrivacyNotice', false);
  await tap(page, 'StartButton', TOUCH);
  await untilShown(page, 'Category1Button');
  return app;
}

// Whether the object lies wholly inside the viewport.
function inView(page, name) {
  return object(page, name).evaluate((el) => {
    const r = el.getBoundingClientRect();
    return r.left >= -0.5 && r.right <= innerWidth + 0.5 && r.top >= -0.5 && r.bottom <= innerHeight + 0.5;
  });
}

function untilPage(page, n) {
  return page.waitForFunction((want) =>
    document.querySelector('#stage [data-object="PageIndex"] .pic').classList.contains('p-page' + want), String(n));
}

for (const lang of ['en', 'fr']) {
  test(`a phone's category page shows where the other decks are and goes there by arrow or swipe (${lang})`, async () => {
    const {page, errors, close} = await toDecks(lang, PHONE);
    try {
      const next = object(page, 'NextPageButton'), previous = object(page, 'PreviousPageButton');
      assert.equal(await next.getAttribute('aria-label'), T[lang].a11y_next_decks);
      assert.equal(await previous.getAttribute('aria-label'), T[lang].a11y_previous_decks);
      await untilPage(page, 1);
      await untilShown(page, 'PreviousPageButton', false);
      const box = await next.boundingBox();
      assert.ok(box.width >= 48 && box.height >= 48, `a big target: ${box.width} × ${box.height}`);
      assert.equal(await inView(page, 'Category3Button'), false);

      await tap(page, 'NextPageButton', TOUCH);
      await untilPage(page, 2);
      await untilShown(page, 'NextPageButton', false);
      await untilShown(page, 'PreviousPageButton');
      assert.equal(await inView(page, 'Category3Button'), true);
      assert.equal(await inView(page, 'Category4Button'), true);

      await tap(page, 'PreviousPageButton', TOUCH);
      await untilPage(page, 1);
      await untilShown(page, 'NextPageButton');
      assert.equal(await inView(page, 'Category1Button'), true);

      const pager = await object(page, 'Pager').boundingBox();
      const y = pager.y + pager.height / 2;
      await swipe(page, [pager.x + pager.width * 0.85, y], [pager.x + pager.width * 0.15, y]);
      await untilPage(page, 2);
      await page.waitForFunction(() => {
        const r = document.querySelector('#stage [data-object="Category4Button"]').getBoundingClientRect();
        return r.left >= 0 && r.right <= innerWidth;
      });
      await swipe(page, [pager.x + pager.width * 0.15, y], [pager.x + pager.width * 0.85, y]);
      await untilPage(page, 1);

      // The deck found by the arrow starts its game.
      await tap(page, 'NextPageButton', TOUCH);
      await untilPage(page, 2);
      await page.waitForFunction(() => {
        const r = document.querySelector('#stage [data-object="Category3Button"]').getBoundingClientRect();
        return r.left >= 0 && r.right <= innerWidth;
      });
      await tap(page, 'Category3Button', TOUCH);
      await untilShown(page, 'CardTitle');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
}

test('a tablet held upright shows all four decks at once, with no arrows or dots', async () => {
  const {page, errors, close} = await toDecks('en', TABLET);
  try {
    for (const n of [1, 2, 3, 4]) assert.equal(await inView(page, `Category${n}Button`), true, `deck ${n}`);
    for (const name of ['NextPageButton', 'PreviousPageButton', 'PageIndex']) await untilShown(page, name, false);
    await tap(page, 'Category4Button', TOUCH);
    await untilShown(page, 'CardTitle');
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

// A deck with a card that is not a text, or with no card at all, is not
// played: the player stays on the category page and is told, and the other
// decks still play.
test('a deck that cannot be played says so and keeps the player on the category page', async () => {
  const good = {Spin_the_Bottle: ['s'], Never_Have_I_Ever: ['n1', 'n2'], Rule: ['r', 'end of r'], Action: ['a1', 'a2']};
  const decks = [{...good, Action: ['a1', 5, 'a2']}, {Spin_the_Bottle: [], Never_Have_I_Ever: [], Rule: [], Action: []}, good, good];
  const {page, errors, close} = await toDecks('en', PHONE, (p) => routeDecks(p, 'Json_ENG', decks));
  try {
    for (const n of [1, 2]) {
      await tap(page, `Category${n}Button`, TOUCH);
      const dialog = page.locator('[role="dialog"]');
      await dialog.waitFor();
      assert.equal(await dialog.locator('h2').textContent(), T.en.alert_sorry, `deck ${n}`);
      assert.equal(await dialog.locator('p').textContent(), T.en.load_error, `deck ${n}`);
      await dialog.locator('button').tap();
      await dialog.waitFor({state: 'detached'});
      await untilShown(page, 'Category1Button');
      await untilShown(page, 'GamePanel', false);
    }
    await tap(page, 'NextPageButton', TOUCH);
    await untilPage(page, 2);
    await page.waitForFunction(() => {
      const r = document.querySelector('#stage [data-object="Category3Button"]').getBoundingClientRect();
      return r.left >= 0 && r.right <= innerWidth;
    });
    await tap(page, 'Category3Button', TOUCH);
    await untilShown(page, 'CardTitle');
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

// A landscape band across an upright tablet used 40% of its screen: the
// stage turns as on a phone, and fills the screen once the tablet is turned.
test('a game on a tablet held upright uses the whole screen, before and after it is turned', async () => {
  const {page, errors, close} = await toDecks('en', TABLET);
  try {
    await tap(page, 'Category1Button', TOUCH);
    await untilShown(page, 'CardTitle');
    for (const [w, h, turned] of [[820, 1180, true], [1180, 820, false]]) {
      await page.setViewportSize({width: w, height: h});
      await page.waitForFunction((t) => (window.clinkoBridge.view().rotation !== 0) === t, turned);
      const box = await object(page, 'GamePanel').boundingBox();
      const label = `${w}×${h}: the card screen at ${JSON.stringify(box)}`;
      for (const [got, want] of [[box.x, 0], [box.y, 0], [box.width, w], [box.height, h]]) {
        assert.ok(Math.abs(got - want) <= 1, label);
      }
      assert.equal((await page.evaluate(() => window.clinkoBridge.view())).letterbox, false, label);
    }
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

for (const [file, lang, back] of [['privacy.html', 'en', 'Back to the game'], ['privacy-fr.html', 'fr', 'Retour au jeu']]) {
  test(`the privacy page in ${lang} looks like the app, reads on a phone and leads back to the game`, async () => {
    const context = await suite.browser.newContext({...PHONE.device, viewport: PHONE.viewport});
    const page = await context.newPage();
    const problems = [];
    page.on('console', (m) => {
      if (m.type() === 'error' || /Content Security Policy/i.test(m.text())) problems.push(m.text());
    });
    page.on('pageerror', (e) => problems.push(e.message));
    page.on('response', (r) => {
      if (r.status() >= 400) problems.push(`${r.status()} ${r.url()}`);
    });
    try {
      const answer = await page.goto(suite.server.url + file);
      assert.equal(answer.status(), 200);
      assert.match(answer.headers()['content-security-policy'] || '', /style-src 'self'/);
      const look = await page.evaluate(() => {
        const html = getComputedStyle(document.documentElement), body = getComputedStyle(document.body);
        return {background: html.backgroundColor, color: body.color, font: body.fontFamily, lang: document.documentElement.lang,
          fontSize: parseFloat(getComputedStyle(document.querySelector('main p')).fontSize),
          overflow: document.documentElement.scrollWidth - innerWidth};
      });
      assert.equal(look.background, 'rgb(20, 16, 31)', 'the app\'s background');
      assert.equal(look.color, 'rgb(255, 255, 255)');
      assert.match(look.font, /system-ui/);
      assert.equal(look.lang, lang);
      assert.ok(look.fontSize >= 16, `text of ${look.fontSize}px`);
      assert.ok(look.overflow <= 0, 'nothing wider than the phone');
      const link = page.locator('a.back').first();
      assert.equal((await link.textContent()).replace(/^‹\s*/, ''), back);
      const box = await link.boundingBox();
      assert.ok(box.height >= 48 && box.y < PHONE.viewport.height / 4, `the way back at the top: ${JSON.stringify(box)}`);
      await link.tap();
      await page.waitForURL((u) => u.pathname === '/');
      await page.waitForSelector('#stage');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
}
