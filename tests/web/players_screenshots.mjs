// Screenshots of the players' switches for the README, in both languages,
// written to docs/screenshots/ (after make web):
//   node tests/web/players_screenshots.mjs
// The sheet of a player's switches, and a card showing each of its lines.
import path from 'node:path';

import {ROOT, launchBrowser, leaveGame, nextFrames, object, routeDecks, rowShows, startServer, tap} from './helpers.mjs';

const OUT = path.join(ROOT, 'docs/screenshots');
const TOUCH = {touch: true};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const NAMES = ['Ana', 'Ben', 'Chloé', 'Dom'];

// One deck of one kind of card each: a flirty card for the whole table, and
// a card with sips for everyone.
const DECKS = {
  en: [
    {Action: ['Everyone pays the player on their left a compliment on their smile, or takes a sip. {romance}',
      'Everyone winks at the player opposite, or takes a sip. {romance}']},
    {Action: ['Everyone who has sung karaoke this year takes a sip, or sings the chorus.',
      'Everyone who owns a plant takes a sip, or names it.']},
  ],
  fr: [
    {Action: ['Tout le monde fait un compliment sur son sourire à la personne à sa gauche, ou boit une gorgée. {romance}',
      'Tout le monde fait un clin d’œil à la personne en face, ou boit une gorgée. {romance}']},
    {Action: ['Tous ceux qui ont chanté au karaoké cette année boivent une gorgée, ou chantent le refrain.',
      'Tous ceux qui ont une plante boivent une gorgée, ou disent son nom.']},
  ],
};

async function seenAt(page, name, want) {
  for (let i = 0; i < 400; i++) {
    const a = await page.evaluate((n) => {
      const el = document.querySelector(`#stage [data-object="${n}"]`);
      let o = el ? 1 : 0;
      for (let e = el; e && e.id !== 'stage'; e = e.parentElement) o *= parseFloat(getComputedStyle(e).opacity);
      return o;
    }, name);
    if (want ? a > 0.99 : a < 0.01) return;
    await sleep(15);
  }
  throw new Error(`${name} did not ${want ? 'show' : 'hide'}`);
}

// The launch answered, four names typed, Ana off alcohol and Ben off flirty
// cards and with Chloé.
async function setUp(page) {
  const dialog = page.locator('[role="dialog"]');
  await dialog.waitFor();
  await dialog.locator('button').tap();
  await tap(page, 'AcceptButton', TOUCH);
  await seenAt(page, 'PrivacyNotice', false);
  await tap(page, 'NameField', TOUCH);
  for (const [row, name] of NAMES.entries()) {
    if (row >= 2) await tap(page, 'AddPlayerButton', TOUCH);
    await page.keyboard.insertText(name);
    await rowShows(page, row, name);
    await page.keyboard.press('Enter');
  }
  await sleep(300);
  await tap(page, '1', {...TOUCH, nth: 2});
  await seenAt(page, 'PlayerSheet', true);
  await tap(page, 'AlcoholSwitch', TOUCH);
  await tap(page, 'SheetDone', TOUCH);
  await seenAt(page, 'PlayerSheet', false);
  await tap(page, '2', {...TOUCH, nth: 2});
  await seenAt(page, 'PlayerSheet', true);
  await tap(page, 'FlirtySwitch', TOUCH);
  await tap(page, 'TogetherSwitch', TOUCH);
  await sleep(100);
  await tap(page, 'TogetherSwitch', TOUCH);
  await sleep(300);
}

async function session(browser, server, lang, viewport, fn) {
  const context = await browser.newContext({viewport, locale: lang === 'fr' ? 'fr-FR' : 'en-US', hasTouch: true,
    isMobile: true, deviceScaleFactor: 2});
  const page = await context.newPage();
  await routeDecks(page, lang === 'fr' ? 'Json_FR' : 'Json_ENG', DECKS[lang]);
  await page.goto(server.url + 'index.html');
  try {
    await setUp(page);
    await fn(page);
  } finally {
    await context.close();
  }
}

const suffix = (lang) => (lang === 'fr' ? '_fr' : '');

const server = await startServer();
const browser = await launchBrowser();
try {
  for (const lang of ['en', 'fr']) {
    // Ben's sheet, as it is left open.
    await session(browser, server, lang, {width: 390, height: 844}, async (page) => {
      await nextFrames(page, 4);
      await page.screenshot({path: path.join(OUT, `switches${suffix(lang)}.png`)});
    });
    // A card of each line, on a phone held sideways.
    await session(browser, server, lang, {width: 844, height: 390}, async (page) => {
      await tap(page, 'SheetDone', TOUCH);
      await seenAt(page, 'PlayerSheet', false);
      for (const [deck, name] of [[1, 'card_not_for'], [2, 'card_no_alcohol']]) {
        await tap(page, 'StartButton', TOUCH);
        await seenAt(page, 'CategoriesPanel', true);
        await tap(page, `Category${deck}Button`, TOUCH);
        await seenAt(page, 'CardText', true);
        await page.waitForFunction(() => document.querySelector('#stage [data-object="CardNote"]').textContent !== '');
        await sleep(500);
        await page.screenshot({path: path.join(OUT, `${name}${suffix(lang)}.png`)});
        await leaveGame(page);
        await seenAt(page, 'CategoriesPanel', true);
        await tap(page, 'BackButton', TOUCH);
        await seenAt(page, 'StartPanel', true);
      }
    });
  }
} finally {
  await browser.close();
  server.close();
}
console.log('wrote the switches and the cards with their lines to', OUT);
