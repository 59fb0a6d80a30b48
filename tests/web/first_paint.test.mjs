// The first screen is usable the frame it is painted: the launch alert's OK
// is opaque and the topmost thing under a finger from its first frame on,
// in both languages (an alert that faded in from nothing could not be read
// or tapped for its first frames).
import assert from 'node:assert/strict';

import {test, webSuite} from './helpers.mjs';

const suite = webSuite();

// In the page before its scripts: in each frame until the alert shows, its
// OK's opacity (with its ancestors') and whether a tap at its centre lands on it.
function watchFirstAlert() {
  const raf = window.requestAnimationFrame.bind(window);
  window.__firstAlert = null;
  const look = () => {
    const ok = document.querySelector('[role="dialog"] button');
    if (!ok || !ok.getClientRects().length) return raf(look);
    let a = 1;
    for (let e = ok; e; e = e.parentElement) a *= parseFloat(getComputedStyle(e).opacity);
    const r = ok.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    window.__firstAlert = {opacity: a, hit: !!hit && (hit === ok || ok.contains(hit))};
  };
  raf(look);
}

for (const locale of ['en-US', 'fr-FR']) test(`the launch alert is opaque and tappable in its first frame (${locale})`, async () => {
  const context = await suite.browser.newContext({viewport: {width: 390, height: 844}, locale, hasTouch: true, isMobile: true});
  try {
    const page = await context.newPage();
    await page.addInitScript(watchFirstAlert);
    await page.goto(suite.server.url);
    await page.waitForFunction(() => window.__firstAlert !== null);
    assert.deepEqual(await page.evaluate(() => window.__firstAlert), {opacity: 1, hit: true});
  } finally {
    await context.close();
  }
});
