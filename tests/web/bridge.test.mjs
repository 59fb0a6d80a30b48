// What the page does for the engine beyond drawing: orientation, language,
// loading failures, alerts and the device's description.
import assert from 'node:assert/strict';

import {bridgeView, fatalText, keyboardFocused, nextFrames, object, openApp, tap, test, webSuite, withApp} from './helpers.mjs';

const suite = webSuite();
const PORTRAIT = 0, LEFT = 1, RIGHT = 2;

function assertNear(actual, expected, label) {
  assert.ok(actual.every((a, i) => Math.abs(a - expected[i]) < 0.05), `${label}: ${actual} is not ${expected}`);
}

test('on a touch device without an orientation lock, the stage turns to the requested side and taps follow it', async () => {
  await withApp(suite, {device: {hasTouch: true}}, async ({page}) => {  // a portrait viewport, 360 x 640
    const cases = [
      // side, degrees the stage turns clockwise, canvas size
      {side: LEFT, rotation: 90, canvas: [640, 360]},
      {side: RIGHT, rotation: -90, canvas: [640, 360]},
      {side: PORTRAIT, rotation: 0, canvas: [360, 640]},
    ];
    for (const c of cases) {
      await page.evaluate((side) => window.clinkoBridge.requestOrientation(side), c.side);
      await page.waitForFunction(() => window.clinkoBridge.view().lockState === 'fallback');
      await nextFrames(page, 3);
      const v = await bridgeView(page);
      assert.equal(v.rotation, c.rotation, `side ${c.side}`);
      assert.deepEqual([Math.round(v.cw), Math.round(v.ch)], c.canvas);
      assert.equal(await page.evaluate(() => window.clinkoBridge.orientation()), c.side);
      // The play button sits at the stage's bottom edge, wherever that is now.
      const play = await object(page, 'PlayButton').boundingBox();
      const edge = {90: play.x, [-90]: 360 - play.x - play.width, 0: 640 - play.y - play.height}[c.rotation];
      assert.ok(Math.abs(edge - 40) < 1, `play button ${JSON.stringify(play)} at rotation ${c.rotation}`);
      // A tap on the turned field reaches it.
      await page.evaluate(() => document.activeElement.blur());
      await tap(page, 'NameBox');
      assert.equal(await keyboardFocused(page), true, `tap at rotation ${c.rotation}`);
    }
  });
});

test('where the screen can be locked, the page locks it and leaves the stage upright', async () => {
  const init = () => {
    window.lockRequests = [];
    screen.orientation.lock = (type) => {
      window.lockRequests.push(type);
      return Promise.resolve();
    };
  };
  await withApp(suite, {init, query: ''}, async ({page}) => {  // the game's own scene: its menus ask for portrait
    for (const side of [LEFT, RIGHT, PORTRAIT]) {
      await page.evaluate((s) => window.clinkoBridge.requestOrientation(s), side);
      await page.waitForFunction(() => window.clinkoBridge.view().lockState === 'locked');
      assert.equal((await bridgeView(page)).rotation, 0);
    }
    // The first is the game's own, at start-up.
    assert.deepEqual(await page.evaluate(() => window.lockRequests),
      ['portrait-primary', 'landscape-primary', 'landscape-secondary', 'portrait-primary']);
  });
});

test('portrait and landscape: phones turn the stage, desktops and tablets box it', async () => {
  const cases = [
    // A phone held sideways shows the menus upright, and the game's landscape as it is.
    {viewport: {width: 844, height: 390}, touch: true,
      portrait: {box: [0, 0, 844, 390], rotation: -90, canvas: [360, 779.08]},
      left: {box: [0, 0, 844, 390], rotation: 0, canvas: [779.08, 360]}},
    // A desktop window: a portrait column in the middle, then the whole window.
    {viewport: {width: 1280, height: 720}, touch: false,
      portrait: {box: [437.5, 0, 405, 720], rotation: 0, canvas: [360, 640]},
      left: {box: [0, 0, 1280, 720], rotation: 0, canvas: [640, 360]}},
    // A tablet held sideways: boxed upright like a desktop, not turned.
    {viewport: {width: 1366, height: 1024}, touch: true,
      portrait: {box: [395, 0, 576, 1024], rotation: 0, canvas: [360, 640]},
      left: {box: [0, 0, 1366, 1024], rotation: 0, canvas: [640, 479.77]}},
    // A tall desktop window: the whole window, then a landscape band across it.
    {viewport: {width: 360, height: 640}, touch: false,
      portrait: {box: [0, 0, 360, 640], rotation: 0, canvas: [360, 640]},
      left: {box: [0, 218.75, 360, 202.5], rotation: 0, canvas: [640, 360]}},
  ];
  for (const c of cases) {
    await withApp(suite, {viewport: c.viewport, device: {hasTouch: c.touch}}, async ({page}) => {
      // The demonstration scene has no game; the game's menus ask for portrait at start-up.
      await page.evaluate((s) => window.clinkoBridge.requestOrientation(s), PORTRAIT);
      await page.waitForFunction(() => window.clinkoBridge.view().lockState === 'fallback');
      for (const [side, want] of [[PORTRAIT, c.portrait], [LEFT, c.left]]) {
        const label = `${c.viewport.width}x${c.viewport.height} touch=${c.touch} side ${side}`;
        if (side !== PORTRAIT) {
          await page.evaluate((s) => window.clinkoBridge.requestOrientation(s), side);
          await page.waitForFunction(() => window.clinkoBridge.view().lockState === 'fallback');
        }
        await nextFrames(page, 3);
        const v = await bridgeView(page);
        assert.equal(v.requested, side, label);
        assert.equal(v.rotation, want.rotation, label);
        assertNear([v.cw, v.ch], want.canvas, label);
        const box = await page.locator('#stage').boundingBox();
        assertNear([box.x, box.y, box.width, box.height], want.box, label);
        assert.equal(await page.evaluate(() => window.clinkoBridge.orientation()), side, label);
        // The play button keeps its place 40 units above the stage's bottom.
        const play = await object(page, 'PlayButton').boundingBox();
        if (want.rotation === 0) assert.ok(Math.abs(box.y + box.height - 40 * v.scale - (play.y + play.height)) < 1, label);
        await page.evaluate(() => document.activeElement && document.activeElement.blur());
        await tap(page, 'NameBox', {touch: c.touch});
        assert.equal(await keyboardFocused(page), true, label);
      }
    });
  }
});

test('?lang= overrides the browser language for the visit', async () => {
  const cases = [
    {query: 'lang=fr', locale: 'en-US', lang: 'fr', tag: 'fr', content: 'Json_FR'},
    {query: 'lang=en', locale: 'fr-FR', lang: 'en', tag: 'en', content: 'Json_ENG'},
    {query: '', locale: 'fr-CA', lang: 'fr', tag: 'fr-CA', content: 'Json_FR'},
    {query: 'lang=de', locale: 'en-GB', lang: 'en', tag: 'en-GB', content: 'Json_ENG'},
  ];
  for (const c of cases) {
    const requested = [];
    const route = (page) => page.on('request', (r) => requested.push(new URL(r.url()).pathname));
    const query = ['scene=demo_scene', c.query].filter(Boolean).join('&');
    await withApp(suite, {query, locale: c.locale, route}, async ({page}) => {
      assert.equal(await page.evaluate(() => document.documentElement.lang), c.lang, c.query);
      assert.equal(await page.evaluate(() => window.clinkoBridge.languageTag()), c.tag);
      const other = c.content === 'Json_FR' ? 'Json_ENG' : 'Json_FR';
      assert.ok(requested.includes(`/data/${c.content}_1.json`), `${c.query}: ${requested}`);
      assert.ok(!requested.some((p) => p.startsWith(`/data/${other}_`)), `${c.query}: ${requested}`);
      // The scene's start file, and the texts of that language only.
      const starts = requested.map((p) => /^\/start\.(?:([a-z]+)\.)?[0-9a-f]{8}\.json$/.exec(p)).filter(Boolean);
      assert.deepEqual([...new Set(starts.map((m) => m[1] || 'scene'))].sort(), [c.lang, 'scene'], `${c.query}: ${requested}`);
    });
  }
});

test('a failed download shows a message instead of a blank page', async () => {
  for (const failing of ['**/clinko.*.wasm', '**/start.*.json', '**/clinko.*.js']) {
    const route = (page) => page.route(failing, (r) => r.abort('internetdisconnected'));
    const app = await openApp(suite, {route});
    try {
      assert.equal(await fatalText(app.page), 'Clinko could not load. Check your connection and reload.', failing);
      assert.equal(await app.page.locator('#stage [data-object]').count(), 0);
    } finally {
      await app.close();
    }
  }
  const french = await openApp(suite, {query: 'lang=fr', route: (page) => page.route('**/clinko.*.wasm', (r) => r.abort())});
  try {
    assert.match(await fatalText(french.page), /^Clinko n’a pas pu se charger/);
  } finally {
    await french.close();
  }
});

test('a scene that cannot be loaded is reported on the page', async () => {
  const cases = [
    {query: 'scene=no_such_scene', message: /The scene "no_such_scene" is missing/},
    {query: 'scene=..%2Fclinko', message: /The scene name "..\/clinko" is not valid/},
    {query: 'scene=translation', message: /The scene could not be loaded: /},
  ];
  for (const c of cases) {
    const app = await openApp(suite, {query: c.query});
    try {
      assert.match(await fatalText(app.page), c.message);
      assert.deepEqual(app.errors.filter((e) => e.startsWith('page error')), []);
    } finally {
      await app.close();
    }
  }
});

test('an alert is a modal dialog whose OK button takes the focus and gives it back', async () => {
  await withApp(suite, async ({page}) => {
    await object(page, 'PlayButton').focus();
    await page.evaluate(() => {
      window.clinkoBridge.showAlert('Sorry!', '<i>The rule</i> cannot be empty.');
      window.clinkoBridge.showAlert('', 'Second');
    });
    const first = await page.evaluate(() => {
      const d = document.querySelector('[role="dialog"]');
      return {
        modal: d.getAttribute('aria-modal'),
        title: document.getElementById(d.getAttribute('aria-labelledby')).textContent,
        message: d.querySelector('p').textContent,
        markup: d.querySelector('i') !== null,
        focused: document.activeElement.textContent,
        dialogs: document.querySelectorAll('[role="dialog"]').length,
      };
    });
    assert.deepEqual(first, {modal: 'true', title: 'Sorry!', message: '<i>The rule</i> cannot be empty.', markup: false,
      focused: 'OK', dialogs: 1});
    await page.keyboard.press('Enter');  // OK
    assert.equal(await page.locator('[role="dialog"] p').textContent(), 'Second');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('[role="dialog"]').count(), 0);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.object), 'PlayButton');
  });
});

test('the device model comes from the user agent; an iPad that says it is a Mac is an iPad', async () => {
  // Safari on a Mac and on a recent iPad say the same: only the touch points differ.
  const mac = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15';
  const cases = [
    {ua: mac, touch: 5, model: 'iPad'},
    {ua: mac, touch: 0, model: 'Mac'},
    {ua: 'Mozilla/5.0 (iPad; CPU OS 12_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/12.1 Mobile/15E148 Safari/604.1',
      touch: 5, model: 'iPad'},
    {ua: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1',
      touch: 5, model: 'iPhone'},
    {ua: 'Mozilla/5.0 (Linux; Android 13; Pixel 7 Build/TQ3A.230805.001) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36',
      touch: 5, model: 'Android Pixel 7'},
    {ua: 'Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36',
      touch: 5, model: 'Android'},
  ];
  for (const c of cases) {
    const init = (touch) => Object.defineProperty(Navigator.prototype, 'maxTouchPoints', {get: () => touch});
    const app = await openApp(suite, {userAgent: c.ua, init: [init, c.touch], wait: false});
    try {
      await app.page.waitForFunction(() => window.clinkoBridge);
      assert.equal(await app.page.evaluate(() => window.clinkoBridge.deviceModel()), c.model, c.ua);
    } finally {
      await app.close();
    }
  }
});

test('preferences live in localStorage; a store that refuses writes is reported', async () => {
  const app = await openApp(suite);
  try {
    const {page} = app;
    const saved = await page.evaluate(() => [window.clinkoBridge.prefsSave('clinko-prefs 1\nend\n'),
      localStorage.getItem('clinko.prefs'), window.clinkoBridge.prefsLoad()]);
    assert.deepEqual(saved, [true, 'clinko-prefs 1\nend\n', 'clinko-prefs 1\nend\n']);
  } finally {
    await app.close();
  }
  // A store the engine cannot read is kept under a key of its own, and the
  // app starts with an empty one.
  const broken = await openApp(suite, {init: [(t) => localStorage.setItem('clinko.prefs', t), 'clinko-prefs 1\na=1']});
  try {
    const kept = await broken.page.evaluate(() => localStorage.getItem('clinko.prefs.broken'));
    assert.equal(kept, 'clinko-prefs 1\na=1');
    assert.deepEqual(broken.errors, []);
  } finally {
    await broken.close();
  }
  const init = () => {
    Storage.prototype.setItem = () => {
      throw new DOMException('full', 'QuotaExceededError');
    };
  };
  const full = await openApp(suite, {init});
  try {
    assert.equal(await full.page.evaluate(() => window.clinkoBridge.prefsSave('x')), false);
    assert.deepEqual(full.errors, []);
  } finally {
    await full.close();
  }
});
