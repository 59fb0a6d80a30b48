// A whole game with the keyboard alone, as a screen reader's user plays it:
// Tab and Enter only, from the launch alert to the end menu. At each step
// the browser's accessibility tree is read: the focused control has a name,
// no control is unnamed, each new card is said once by a polite live region
// (title and text), panels take the focus when they open and give it back
// when they close; the audit finds nothing on the card and the end menu.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {ROOT, openApp, readPause, routeDecks, test, webSuite} from './helpers.mjs';

const suite = webSuite();
const PHONE = {viewport: {width: 390, height: 844}, device: {hasTouch: true, isMobile: true, serviceWorkers: 'block'}};
const AXE = fs.readFileSync(path.join(ROOT, 'node_modules/axe-core/axe.min.js'), 'utf8');
const FILES = {en: 'Json_ENG', fr: 'Json_FR'};

// Short decks without names or bottles: the game runs on Enter alone.
function decks(lang) {
  const d = JSON.parse(fs.readFileSync(path.join(ROOT, `data/${FILES[lang]}.json`), 'utf8'))[0];
  const plain = (t) => !t.includes('xx');
  const i = d.Rule.findIndex((t, k) => k % 2 === 0 && plain(t) && plain(d.Rule[k + 1]));
  const deck = {Never_Have_I_Ever: d.Never_Have_I_Ever.filter(plain), Rule: d.Rule.slice(i, i + 2)};
  return [deck, deck, deck, deck];
}

const focused = (page) => page.evaluate(() => {
  const a = document.activeElement;
  const panel = a?.closest('[data-object="NextPlayer"], [data-object="RulesDrawer"], [data-object="EndGame"]');
  return {object: a?.dataset?.object || a?.id || a?.tagName, panel: panel?.dataset.object || null};
});

// Tab until the control drawn for `name` has the focus (it must be reachable).
async function tabTo(page, name) {
  for (let i = 0; i < 60; i++) {
    if ((await focused(page)).object === name) return;
    await page.keyboard.press('Tab');
  }
  assert.fail(`${name} is not reachable with Tab`);
}

// The accessibility tree as Chromium gives it to a screen reader.
async function tree(cdp) {
  const {nodes} = await cdp.send('Accessibility.getFullAXTree');
  const shown = nodes.filter((n) => !n.ignored);
  const prop = (n, k) => (n.properties || []).find((p) => p.name === k)?.value.value;
  return {
    unnamed: shown.filter((n) => ['button', 'textbox', 'switch', 'checkbox'].includes(n.role?.value) && !n.name?.value)
      .map((n) => n.role.value),
    focused: shown.filter((n) => prop(n, 'focused')).map((n) => n.name?.value || ''),
    live: shown.filter((n) => prop(n, 'live') === 'polite').map((n) => n.backendDOMNodeId),
  };
}

const announcer = (page) => page.evaluate(() => {
  const el = (n) => document.querySelector(`#stage [data-object="${n}"]`);
  return {said: el('CardAnnouncer').textContent, title: el('CardTitle').textContent, text: el('CardText').textContent,
    live: el('CardAnnouncer').getAttribute('aria-live'), end: !el('EndGame').classList.contains('gone')};
});

async function audit(page) {
  await page.evaluate(AXE);
  const r = await page.evaluate(() => window.axe.run(document, {runOnly: {type: 'tag',
    values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice']}}));
  return r.violations.flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')}`));
}

for (const lang of ['en', 'fr']) {
  test(`a whole game with the keyboard alone, read through the accessibility tree (${lang})`, {timeout: 240000}, async () => {
    const app = await openApp(suite, {...PHONE, query: lang === 'fr' ? 'lang=fr' : '',
      route: (page) => routeDecks(page, FILES[lang], decks(lang))});
    try {
      const {page} = app;
      const cdp = await page.context().newCDPSession(page);
      await page.waitForFunction(() => document.querySelector('.alert button'));
      // The launch alert holds the focus on its OK (the painted one takes
      // keys once the page's script has taken it over).
      for (let i = 0; i < 20 && await page.evaluate(() => !!document.querySelector('.alert')); i++) {
        await tabTo(page, 'BUTTON');
        await page.keyboard.press('Enter');
        await readPause();
      }
      await readPause();
      await tabTo(page, 'AcceptButton');
      await page.keyboard.press('Enter');
      await readPause();
      // Two names typed in through the roster's rows.
      const typing = () => page.evaluate(() => document.activeElement?.id === 'keyboard');
      for (const [row, name] of ['Zoé', 'Ben'].entries()) {
        // Enter after a name may go on to the next row by itself.
        for (let i = 0; i < 60 && !(await typing()); i++) {
          const at = await page.evaluate(() => [...document.querySelectorAll('#stage [data-object="NameField"]')]
            .indexOf(document.activeElement));
          if (at === row) {
            await page.keyboard.press('Enter');
            await page.waitForFunction(() => document.activeElement?.id === 'keyboard');
            break;
          }
          await page.keyboard.press('Tab');
        }
        assert.ok(await typing(), `row ${row + 1} reached with Tab and Enter`);
        await page.keyboard.insertText(name);
        await page.keyboard.press('Enter');
        await page.waitForFunction(([i, n]) => document.querySelectorAll('#stage [data-object="NameText"]')[i]?.textContent === n,
          [row, name]);
        await readPause();
      }
      if (await typing()) await page.keyboard.press('Escape');
      assert.deepEqual((await tree(cdp)).unnamed, [], 'roster');
      await tabTo(page, 'StartButton');
      await page.keyboard.press('Enter');
      await readPause();
      await tabTo(page, 'Category1Button');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.querySelector('#stage [data-object="CardAnnouncer"]')?.textContent);
      await page.waitForFunction(() => document.activeElement?.dataset?.object === 'TapArea');
      assert.equal((await focused(page)).object, 'TapArea', 'the card screen takes the focus');

      let said = null, panels = 0, drawer = false, checked = false;
      for (let step = 0; step < 100; step++) {
        await readPause();
        const s = await announcer(page);
        if (s.end) break;
        const t = await tree(cdp);
        assert.deepEqual(t.unnamed, [], `step ${step}: every control named`);
        assert.ok(t.focused.every((n) => n !== ''), `step ${step}: the focus is on a named control`);
        const f = await focused(page);
        if (f.panel === 'NextPlayer') {
          panels++;
          await page.keyboard.press('Enter');
          await page.waitForFunction(() => document.activeElement?.dataset?.object === 'TapArea');
          continue;
        }
        assert.equal(s.live, 'polite');
        assert.equal(s.said, [s.title.trim(), s.text].filter(Boolean).join('. '), `step ${step}: title and text`);
        assert.notEqual(s.said, said, `step ${step}: a new card, said once`);
        said = s.said;
        if (!drawer && step === 5) {
          // The rules drawer: reachable, takes the focus, gives it back.
          drawer = true;
          await tabTo(page, 'RulesToggle');
          await page.keyboard.press('Enter');
          await page.waitForFunction(() => document.activeElement?.closest('[data-object="RulesDrawer"]'));
          assert.deepEqual((await tree(cdp)).unnamed, [], 'drawer');
          await page.keyboard.press('Enter');  // its first control closes it
          await page.waitForFunction(() => document.activeElement?.dataset?.object === 'RulesToggle');
          await tabTo(page, 'TapArea');
        }
        if (!checked && step === 8) {
          checked = true;
          assert.deepEqual(await audit(page), [], 'the card passes the audit');
        }
        assert.equal(f.object, 'TapArea', `step ${step}: the focus stays on the card`);
        await page.keyboard.press('Enter');
        await page.waitForFunction((b) => {
          const el = (n) => document.querySelector(`#stage [data-object="${n}"]`);
          return el('CardAnnouncer').textContent !== b || !el('EndGame').classList.contains('gone') ||
            document.activeElement?.closest('[data-object="NextPlayer"]');
        }, s.said);
      }
      assert.ok((await announcer(page)).end, 'the game ended');
      assert.equal(panels, 3, 'the next-player panel three times, each taking the focus');
      await page.waitForFunction(() => document.activeElement?.closest('[data-object="EndGame"]'));
      assert.deepEqual((await tree(cdp)).unnamed, [], 'end menu');
      assert.deepEqual(await audit(page), [], 'the end menu passes the audit');

      // Asked for more contrast: every control outlined, and still no fault.
      await cdp.send('Emulation.setEmulatedMedia', {features: [{name: 'prefers-contrast', value: 'more'}]});
      const outlined = await page.evaluate(() => [...document.querySelectorAll('#stage [role="button"]')]
        .filter((el) => !el.closest('.gone')).every((el) => getComputedStyle(el).boxShadow.includes('inset')));
      assert.ok(outlined, 'controls outlined with more contrast');
      assert.deepEqual(await audit(page), [], 'more contrast passes the audit');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
}
