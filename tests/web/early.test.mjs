// A deck tapped before its cards have come in: the card screen says it is
// shuffling, the download already under way is the only one (never a
// synchronous request), and the first card follows it with no long task.
import assert from 'node:assert/strict';

import {object, shownOpacity, tap, test, webSuite, withApp} from './helpers.mjs';

const suite = webSuite();

// Before the page's scripts: every long task, and every synchronous request.
function watch() {
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.__longTasks.push({start: e.startTime, ms: e.duration});
  }).observe({type: 'longtask', buffered: true});
  window.__syncRequests = 0;
  const open = XMLHttpRequest.prototype.open;
  XMLHttpRequest.prototype.open = function (method, url, async, ...rest) {
    if (async === false) window.__syncRequests++;
    return open.call(this, method, url, async, ...rest);
  };
}

// Polled from node: the page's policy refuses a string predicate.
async function until(page, fn, arg, what, timeout = 10000) {
  const end = Date.now() + timeout;
  while (!(await page.evaluate(fn, arg))) {
    if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${what}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

const CASES = [
  {locale: 'en-US', file: 'Json_ENG', shuffling: 'Shuffling…'},
  {locale: 'fr-FR', file: 'Json_FR', shuffling: 'Mélange…'},
];

for (const c of CASES) test(`${c.locale}: a deck tapped before the cards arrive shuffles, then deals from the one download`, async () => {
  let requests = 0, release;
  const held = new Promise((r) => (release = r));
  const route = (page) => page.context().route(new RegExp(`/data/${c.file}_1\\.json$`), async (r) => {
    // The page's own requests: the service worker's install, later, asks
    // the server whether its copy is current (a 304 over the network).
    if (!r.request().serviceWorker()) requests++;
    await Promise.race([held, new Promise((w) => setTimeout(w, 15000).unref())]);
    await r.continue();
  });
  await withApp(suite, {query: '', locale: c.locale, init: watch, route}, async ({page}) => {
    // As early as each control shows.
    await page.locator('[role="dialog"] button').click();
    await object(page, 'RefuseButton').waitFor();
    await tap(page, 'RefuseButton');
    await object(page, 'StartButton').waitFor();
    await tap(page, 'StartButton');
    await object(page, 'Category1Button').waitFor();
    await tap(page, 'Category1Button');
    const tapped = await page.evaluate(() => performance.now());

    await until(page, (t) => document.querySelector('#stage [data-object="CardText"]')?.textContent === t,
      c.shuffling, 'the shuffling text');
    assert.equal(requests, 1);
    release();
    await until(page, () => !!document.querySelector('#stage [data-object="CardTitle"]')?.textContent, null, 'the first card');
    const dealt = await page.evaluate(() => performance.now());
    assert.notEqual(await object(page, 'CardText').textContent(), c.shuffling);
    assert.ok(await shownOpacity(page, 'GamePanel') > 0.5);

    await page.waitForTimeout(300);  // a long task is reported once it ends
    const long = await page.evaluate(([t0, t1]) => window.__longTasks.filter((e) => e.start + e.ms > t0 && e.start < t1),
      [tapped, dealt]);
    assert.deepEqual(long.filter((e) => e.ms > 200), [], JSON.stringify(long));
    assert.equal(await page.evaluate(() => window.__syncRequests), 0);
    assert.equal(requests, 1, 'the content file is downloaded once');
  });
});
