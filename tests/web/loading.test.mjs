// When the page's own script never runs (not found, cut off, or never
// answered), the small script inside index.html says so in the player's
// language instead of leaving "Loading…" for good.
import assert from 'node:assert/strict';

import {test, webSuite} from './helpers.mjs';

const suite = webSuite();

const SCRIPT = /\/clinko\.[0-9a-f]{8}\.js$/;
const MESSAGE = {
  'en-US': 'Clinko could not load. Check your connection and reload.',
  'fr-FR': 'Clinko n’a pas pu se charger. Vérifiez votre connexion et rechargez la page.',
};

const FAULTS = [
  ['answers 404', (route) => route.fulfill({status: 404, contentType: 'text/plain', body: 'not found'}), 5000],
  ['is cut off', (route) => route.abort('connectionreset'), 5000],
  ['never answers', () => {}, 15000],  // the page's own time limit
];

for (const [fault, handle, within] of FAULTS) {
  test(`the page says it could not load when its script ${fault}`, {timeout: 30000}, async () => {
    for (const locale of fault === 'never answers' ? ['fr-FR'] : ['en-US', 'fr-FR']) {
      const context = await suite.browser.newContext({viewport: {width: 360, height: 640}, locale});
      const page = await context.newPage();
      const errors = [];
      page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
      await page.route(SCRIPT, handle);
      const started = Date.now();
      // Not until the load event: a script never answered holds it back.
      await page.goto(suite.server.url + 'index.html', {waitUntil: 'commit'});
      const app = {page, errors, close: () => context.close()};
      try {
        const box = app.page.locator('.fatal');
        await box.waitFor({timeout: within});
        assert.equal(await box.textContent(), MESSAGE[locale], locale);
        assert.equal(await box.getAttribute('role'), 'alert');
        assert.equal(await app.page.locator('#loading').isHidden(), true);
        assert.ok(Date.now() - started < within, `${Date.now() - started} ms`);
        assert.deepEqual(app.errors.filter((e) => /Content Security Policy|inline script/i.test(e)), [], locale);
      } finally {
        await app.close();
      }
    }
  });
}
