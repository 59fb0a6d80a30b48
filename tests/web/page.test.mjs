// The page draws the engine's scene and feeds it input: the demonstration
// scene (tests/fixtures/demo_scene.json) uses engine widgets only.
import assert from 'node:assert/strict';

import {bridgeView, keyboardFocused, nextFrames, object, tap, test, webSuite, withApp} from './helpers.mjs';

const suite = webSuite();

test('the scene is drawn as elements in canvas units, with names, roles and pictures', async () => {
  await withApp(suite, async ({page}) => {
    assert.deepEqual(await bridgeView(page).then((v) => [v.scale, v.cw, v.ch, v.rotation]), [1, 360, 640, 0]);
    const box = await object(page, 'NameBox').boundingBox();
    assert.deepEqual([box.x, box.y, box.width, box.height], [30, 140, 300, 56]);
    const play = await object(page, 'PlayButton').boundingBox();
    assert.equal(play.y + play.height, 600);  // 40 units above the bottom edge

    const info = await page.evaluate(() => {
      const el = (n) => document.querySelector(`[data-object="${n}"]`);
      const title = el('Title');
      const pic = el('Logo').querySelector('.pic');
      return {
        name: [el('NameBox').getAttribute('role'), el('NameBox').tabIndex, el('NameBox').getAttribute('aria-label')],
        play: [el('PlayButton').getAttribute('role'), el('PlayButton').getAttribute('aria-label')],
        title: [title.getAttribute('role'), title.getAttribute('aria-live'),
          [...title.querySelectorAll('span')].map((s) => [s.textContent, getComputedStyle(s).fontSize])],
        picture: pic && getComputedStyle(pic).backgroundImage,
        pointerTargets: [...document.querySelectorAll('#stage .o')].filter((e) => getComputedStyle(e).pointerEvents !== 'none').length,
      };
    });
    assert.deepEqual(info.name, ['textbox', 0, 'Player name']);
    assert.deepEqual(info.play, ['button', 'Play']);
    assert.deepEqual(info.title, ['status', 'polite', [['Clinko ', '28px'], ['demo', '14px']]]);
    // The picture comes in the page's style; the logo is a file too, as the tab's icon.
    assert.match(info.picture, /^url\("data:image\/svg\+xml,%3Csvg /);
    assert.equal(info.pointerTargets, 0, 'the engine does the hit test: no element takes pointer events');
    const logo = await page.evaluate(async (url) => (await fetch(url)).status, 'data/pictures/logo.svg');
    assert.equal(logo, 200);

    // A label with fitText shrinks until its text fits, down to 40% of its size.
    const fit = await page.evaluate(() => {
      const inner = document.querySelector('[data-object="FitLabel"] .txt > div');
      const box = inner.parentElement;
      return {size: parseFloat(inner.style.fontSize), fits: inner.scrollHeight <= box.clientHeight + 0.5};
    });
    assert.ok(fit.size < 24 && fit.size >= 24 * 0.4, `font size ${fit.size}`);
    assert.ok(fit.fits);
  });
});

test('a tap on an input field opens the keyboard; what is typed shows as plain text', async () => {
  await withApp(suite, async ({page}) => {
    await tap(page, 'NameBox');
    assert.equal(await keyboardFocused(page), true);
    await page.keyboard.type('<b>Ana</b> & co');
    await nextFrames(page, 3);
    const shown = await page.evaluate(() => {
      const el = document.querySelector('[data-object="NameText"]');
      return {text: el.textContent, markup: el.querySelector('b') !== null,
        placeholder: document.querySelector('[data-object="NamePlaceholder"] .txt') !== null};
    });
    assert.deepEqual(shown, {text: '<b>Ana</b> & co', markup: false, placeholder: false});
    // Enter closes the keyboard, and the field keeps its text.
    await page.keyboard.press('Enter');
    assert.equal(await keyboardFocused(page), false);
    await nextFrames(page, 3);
    assert.equal(await object(page, 'NameText').textContent(), '<b>Ana</b> & co');
  });
});

test('a transparent blocking panel catches the tap meant for the field under it', async () => {
  await withApp(suite, async ({page}) => {
    await tap(page, 'CoveredBox');
    await nextFrames(page);
    assert.equal(await keyboardFocused(page), false);
    // The same tap on the open field next to it does reach its field.
    await tap(page, 'NameBox');
    assert.equal(await keyboardFocused(page), true);
  });
});

test('Enter on a focused control taps it', async () => {
  await withApp(suite, async ({page}) => {
    await object(page, 'NameBox').focus();
    await page.keyboard.press('Enter');
    assert.equal(await keyboardFocused(page), true);
  });
});

test('an idle scene runs no frames and touches no DOM', async () => {
  await withApp(suite, async ({page}) => {
    await page.waitForTimeout(300);
    const result = await page.evaluate(() => new Promise((resolve) => {
      const records = [];
      const observer = new MutationObserver((list) => records.push(...list));
      observer.observe(document.documentElement, {subtree: true, childList: true, attributes: true, characterData: true});
      const before = window.clinkoBridge.view().frames;
      setTimeout(() => {
        observer.disconnect();
        resolve({mutations: records.length, frames: window.clinkoBridge.view().frames - before});
      }, 1000);
    }));
    // Nothing moves, so the engine asks for no frame until something calls in.
    assert.deepEqual(result, {mutations: 0, frames: 0});
  });
});

test('resizing the viewport re-lays the stage: 360 units across the shorter side', async () => {
  await withApp(suite, async ({page}) => {
    // As the game's menus do at start-up (the demonstration scene has no game).
    await page.evaluate(() => window.clinkoBridge.requestOrientation(0));
    const cases = [
      {viewport: {width: 720, height: 1280}, scale: 2, canvas: [360, 640]},
      // Wider than tall on a desktop: portrait, in a column.
      {viewport: {width: 800, height: 600}, scale: 600 * 9 / 16 / 360, canvas: [360, 640]},
      {viewport: {width: 390, height: 844}, scale: 390 / 360, canvas: [360, 844 / (390 / 360)]},
    ];
    for (const c of cases) {
      await page.setViewportSize(c.viewport);
      await nextFrames(page, 3);
      const v = await bridgeView(page);
      assert.ok(Math.abs(v.scale - c.scale) < 1e-9, `scale ${v.scale} for ${c.viewport.width}x${c.viewport.height}`);
      assert.ok(Math.abs(v.cw - c.canvas[0]) < 1e-6 && Math.abs(v.ch - c.canvas[1]) < 1e-6);
      // The play button stays anchored 40 units above the bottom, centred.
      const play = await object(page, 'PlayButton').boundingBox();
      assert.ok(Math.abs(play.y + play.height - (c.viewport.height - 40 * c.scale)) < 1);
      assert.ok(Math.abs(play.x + play.width / 2 - c.viewport.width / 2) < 1);
      assert.ok(Math.abs(play.width - 240 * c.scale) < 1);
    }
    // Taps still land at the new scale.
    await tap(page, 'NameBox');
    assert.equal(await keyboardFocused(page), true);
  });
});
