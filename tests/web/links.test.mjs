// Links that lead somewhere: the notice's privacy link opens the app's own
// page in the player's language, and the share button hands its message,
// which links to the address the app is served from, to the system's share
// sheet, or opens the page to write a post where there is none.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {DIST, tap, test, webSuite, withApp} from './helpers.mjs';

const suite = webSuite();

// What the page hands to window.open and navigator.share; `share` false for
// a browser without a share sheet.
function record(share) {
  window.__opened = [];
  window.__shared = [];
  window.open = (url) => {
    window.__opened.push(String(url));
    return null;
  };
  if (share) Navigator.prototype.share = async (data) => void window.__shared.push(data);
  else delete Navigator.prototype.share;
}

const MESSAGE = 'Hey, I just played Clinko - the drinking game! Try it out too ';

for (const [locale, page, lang] of [['en-US', 'privacy.html', 'en'], ['fr-FR', 'privacy-fr.html', 'fr']]) {
  for (const share of [true, false]) {
    test(`${locale}, ${share ? 'with' : 'without'} a share sheet: the privacy page and sharing`, async () => {
      await withApp(suite, {query: '', locale, init: [record, share]}, async (app) => {
        await app.page.locator('[role="dialog"] button').click();
        await tap(app.page, 'PolicyLink');
        await tap(app.page, 'RefuseButton');
        await tap(app.page, 'ShareButton');
        const {opened, shared} = await app.page.evaluate(() => ({opened: window.__opened, shared: window.__shared}));
        const privacy = new URL(page, suite.server.url).href;
        if (share) {
          assert.deepEqual(opened, [privacy]);
          assert.deepEqual(shared, [{text: MESSAGE + suite.server.url}]);
        } else {
          assert.equal(opened.length, 2);
          assert.equal(opened[0], privacy);
          const post = new URL(opened[1]);
          assert.equal(post.pathname, '/intent/tweet');
          assert.equal(post.searchParams.get('text'), MESSAGE + suite.server.url);
          assert.equal(post.searchParams.get('lang'), lang);
          assert.deepEqual(shared, []);
        }
      });
    });
  }
}

test('the privacy pages are served, kept for offline use and say what is kept', async () => {
  const sw = fs.readFileSync(path.join(DIST, 'sw.js'), 'utf8');
  const files = /const FILES = '([^']+)'\.split/.exec(sw)[1].split(' ');
  for (const [name, words] of [['privacy.html', ['local storage', 'until the tab is closed', 'Nothing.']],
    ['privacy-fr.html', ['stockage local', 'jusqu’à sa fermeture', 'Rien.']]]) {
    assert.ok(files.includes(name), name);
    const r = await fetch(suite.server.url + name);
    assert.equal(r.status, 200, name);
    const text = await r.text();
    for (const w of words) assert.ok(text.includes(w), `${name}: ${w}`);
    assert.doesNotMatch(text, /<script|https?:\/\//, name);
  }
});
