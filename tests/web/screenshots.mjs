// Screenshots of the real page for the README, written to docs/screenshots/:
//   node tests/web/screenshots.mjs      (or make screenshots, after make web)
// Each picture comes from playing the app with taps, with the engine's seed
// pinned so that the same cards come up every time.
import fs from 'node:fs';
import path from 'node:path';

import {ROOT, launchBrowser, leaveGame, nextFrames, object, pinSeed, readPause, rowShows, startServer, tap} from './helpers.mjs';

const OUT = path.join(ROOT, 'docs/screenshots');
const TOUCH = {touch: true};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// What the player sees of an object, 0 when it is not on the page.
function seen(page, name) {
  return page.evaluate((n) => {
    const el = document.querySelector(`#stage [data-object="${n}"]`);
    let a = el ? 1 : 0;
    for (let e = el; e && e.id !== 'stage'; e = e.parentElement) a *= parseFloat(getComputedStyle(e).opacity);
    return a;
  }, name);
}

async function waitSeen(page, name, shown = true) {
  for (let i = 0; i < 400; i++) {
    if ((await seen(page, name) > 0.5) === shown) return;
    await sleep(15);
  }
  throw new Error(`${name} did not ${shown ? 'show' : 'hide'}`);
}

const cardText = (page) => object(page, 'CardText').textContent();

async function open(browser, server, {viewport, locale = 'en-US', seed = 5, scale = 2, userAgent}) {
  const context = await browser.newContext({viewport, locale, userAgent, hasTouch: true, isMobile: true, deviceScaleFactor: scale});
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
  await page.addInitScript(pinSeed, seed);
  await page.goto(server.url + 'index.html');
  const dialog = page.locator('[role="dialog"]');
  await dialog.waitFor();
  await dialog.locator('button').tap();
  await dialog.waitFor({state: 'detached'});
  await tap(page, 'AcceptButton', TOUCH);
  await waitSeen(page, 'PrivacyNotice', false);
  return {page, context, problems};
}

async function typeName(page, row, name) {
  await page.keyboard.type(name, {delay: 10});
  await rowShows(page, row, name);
  await page.keyboard.press('Enter');
}

async function enterPlayers(page, names) {
  await tap(page, '1', {...TOUCH, nth: 1});
  await typeName(page, 0, names[0]);
  await tap(page, '2', {...TOUCH, nth: 1});
  await typeName(page, 1, names[1]);
  await tap(page, 'AddPlayerButton', TOUCH);
  await typeName(page, 2, names[2]);
  await nextFrames(page, 4);
}

async function startGame(page, category) {
  await tap(page, 'StartButton', TOUCH);
  await waitSeen(page, 'CategoriesPanel');
  await tap(page, `Category${category}Button`, TOUCH);
  await waitSeen(page, 'GamePanel');
  await nextFrames(page, 4);
}

// One tap on the card: the next one, the bottle's spin and stop, or the
// next-reader panel's button. Returns false once the game is over.
async function step(page) {
  if (await seen(page, 'EndGame') > 0.5) return false;
  if (await seen(page, 'NextPlayer') > 0.5) {
    await tap(page, 'NextPlayerClose', TOUCH);
    await waitSeen(page, 'NextPlayer', false);
    return true;
  }
  if (await seen(page, 'Bottle') > 0.5) {
    await spin(page);
    await untilBottleRests(page);
  }
  const before = await cardText(page);
  await readPause();
  await tap(page, 'TapArea', TOUCH);
  for (let i = 0; i < 100 && (await cardText(page)) === before && (await seen(page, 'EndGame')) < 0.5; i++) await sleep(15);
  return true;
}

async function spin(page) {
  const turn = () => object(page, 'Bottle').evaluate((e) => e.style.transform);
  const before = await turn();
  await readPause();
  await tap(page, 'TapArea', TOUCH);
  while ((await turn()) === before) await sleep(15);
}

async function untilBottleRests(page) {
  const turn = () => object(page, 'Bottle').evaluate((e) => e.style.transform);
  let last = await turn(), since = Date.now();
  while (Date.now() - since < 700) {
    await sleep(50);
    const now = await turn();
    if (now !== last) [last, since] = [now, Date.now()];
  }
  await tap(page, 'TapArea', TOUCH);
  await waitSeen(page, 'Bottle', false);
}

// Plays on until a two-part rule runs, adds an own rule and opens the
// rules-in-force list over the game.
async function showRulesInForce(page, ownRule) {
  const running = () => page.evaluate(() => /[0-9]/.test(document.querySelector('#stage [data-object="RulesToggle"]').textContent) &&
    Number(document.querySelector('#stage [data-object="RulesToggle"]').textContent.replace(/\D/g, '')) > 0);
  for (let i = 0; i < 80 && !(await running()); i++) await step(page);
  if (!(await running())) throw new Error('no rule came up: change the seed');
  if (await seen(page, 'NextPlayer') > 0.5) await step(page);
  await tap(page, 'AddRuleButton', TOUCH);
  await waitSeen(page, 'addRulePanel');
  await tap(page, 'RuleField', TOUCH);
  await page.keyboard.insertText(ownRule);
  await page.keyboard.press('Enter');
  await tap(page, 'StoreRuleButton', TOUCH);
  await waitSeen(page, 'addRulePanel', false);
  await tap(page, 'RulesToggle', TOUCH);
  await waitSeen(page, 'RulesDrawer');
}

async function shoot(page, name) {
  await nextFrames(page, 4);
  const file = path.join(OUT, name);
  await page.screenshot({path: file});
  console.log('wrote', path.relative(ROOT, file));
}

async function main() {
  fs.mkdirSync(OUT, {recursive: true});
  const server = await startServer();
  const browser = await launchBrowser();
  const problems = [];
  const session = async (options, run) => {
    const s = await open(browser, server, options);
    try {
      await run(s.page);
    } finally {
      problems.push(...s.problems);
      await s.context.close();
    }
  };
  try {
    const PORTRAIT = {width: 390, height: 844};
    await session({viewport: PORTRAIT}, async (page) => {
      await enterPlayers(page, ['Ana', 'Bruno', 'Chris']);
      await shoot(page, 'start.png');
      await startGame(page, 2);
      // Back to the decks for their picture, then the game to its end.
      await leaveGame(page);
      await waitSeen(page, 'CategoriesPanel');
      await shoot(page, 'categories.png');
      await tap(page, 'Category2Button', TOUCH);
      await waitSeen(page, 'GamePanel');
      while (await step(page));
      await shoot(page, 'endgame.png');
    });
    await session({viewport: PORTRAIT, locale: 'fr-FR'}, async (page) => {
      await enterPlayers(page, ['Zoé', 'Léon', 'Maëlle']);
      await shoot(page, 'start_fr.png');
    });
    // A phone held sideways: the game needs no turned stage.
    await session({viewport: {width: 844, height: 390}}, async (page) => {
      const names = ['Ana', 'Bruno', 'Chris'];
      await enterPlayers(page, names);
      await startGame(page, 2);
      // A card that names a player, then the first bottle, mid-spin.
      let named = false;
      for (let i = 0; i < 60 && (await seen(page, 'Bottle')) < 0.5; i++) {
        const text = await cardText(page);
        if (!named && names.some((n) => text.includes(n)) && (await seen(page, 'NextPlayer')) < 0.5) {
          await shoot(page, 'card.png');
          named = true;
        }
        await step(page);
      }
      if (!named || (await seen(page, 'Bottle')) < 0.5) throw new Error('no named card or no bottle came up: change the seed');
      await spin(page);
      await sleep(450);
      await shoot(page, 'bottle.png');
    });
    // The rules in force and the card counter, on a phone held sideways and
    // on a tablet in French.
    await session({viewport: {width: 844, height: 390}}, async (page) => {
      await enterPlayers(page, ['Ana', 'Bruno', 'Chris']);
      await startGame(page, 2);
      await showRulesInForce(page, 'Left hand only');
      await shoot(page, 'rules.png');
    });
    // A large tablet, which tells the app that it is one.
    const TABLET = 'Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1';
    await session({viewport: {width: 1024, height: 1366}, scale: 1, userAgent: TABLET}, async (page) => {
      await enterPlayers(page, ['Ana', 'Bruno', 'Chris']);
      await tap(page, 'StartButton', TOUCH);
      await waitSeen(page, 'CategoriesPanel');
      await shoot(page, 'tablet.png');
    });
    await session({viewport: {width: 1366, height: 1024}, scale: 1, userAgent: TABLET, locale: 'fr-FR'}, async (page) => {
      await enterPlayers(page, ['Amélie', 'Hugo', 'Hélène']);
      await startGame(page, 2);
      await showRulesInForce(page, 'On boit de la main gauche');
      await shoot(page, 'rules_tablet_fr.png');
    });
  } finally {
    await browser.close();
    await server.close();
  }
  if (problems.length) {
    console.error(problems.join('\n'));
    process.exitCode = 1;
  }
}

await main();
