// The engine's cost harness: its frames idle and with the bottle spinning,
// the tap on a card to the next card painted (and the same taps on a bare
// page), how soon it sleeps after a spin, and a profile of idle frames.
import path from 'node:path';

import {opts} from './web_options.mjs';
import {LOAD, newPage, openContext, shownIn, walk} from './web_loads.mjs';
import {f1, stats} from './web_stats.mjs';
import {shortName} from './web_trace.mjs';

// ---- the engine's frames ----

// What the game panel shows, in one look.
function gameState() {
  const shown = (n) => {
    const el = document.querySelector(`#stage [data-object="${n}"]`);
    let a = el ? 1 : 0;
    for (let e = el; e && e.id !== 'stage'; e = e.parentElement) {
      const s = getComputedStyle(e);
      a *= s.visibility === 'hidden' ? 0 : parseFloat(s.opacity);
    }
    return a > 0.5;
  };
  const el = (n) => document.querySelector(`#stage [data-object="${n}"]`);
  const text = (n) => (el(n) ? el(n).textContent : '');
  const s = {bottle: shown('Bottle'), next: shown('NextPlayer'), end: shown('EndGame'), rate: shown('RateMe'),
    turn: el('Bottle').style.transform, title: text('CardTitle')};
  s.sig = JSON.stringify([s.title, text('CardText'), s.bottle, s.next, s.end, s.rate, shown('CardText')]);
  return s;
}

// Idle on the categories page: DOM changes over 2 s, main-thread busy time
// and engine frames over 5 s, then the cost of 300 engine frames; then the
// bottle's spins until 300 frames moved it.
export async function engineCost(browser, urls, cpu) {
  const context = await openContext(browser, true, {isolated: true});
  try {
    const d = await newPage(context, {cpu});
    await d.cdp.send('Performance.enable');
    await d.page.goto(urls.app, LOAD);
    await d.until(() => window.__perf && window.__perf.shown !== null, null, 'the first paint');
    if (!(await d.run(() => crossOriginIsolated))) throw new Error('the page is not cross-origin isolated');
    await walk(d, {toCard: false});
    await d.page.waitForTimeout(1000);

    const idleDom = await d.run(() => new Promise((resolve) => {
      let mutations = 0;
      const frames0 = window.__perf.frameCalls;
      const mo = new MutationObserver((list) => {
        mutations += list.length;
      });
      mo.observe(document, {subtree: true, childList: true, attributes: true, characterData: true});
      setTimeout(() => {
        mo.disconnect();
        resolve({mutations, frames: window.__perf.frameCalls - frames0});
      }, 2000);
    }));

    const metric = async () => {
      const {metrics} = await d.cdp.send('Performance.getMetrics');
      const get = (n) => metrics.find((m) => m.name === n).value;
      return {task: get('TaskDuration'), script: get('ScriptDuration'), frames: await d.run(() => window.__perf.frameCalls)};
    };
    const m0 = await metric(), t0 = Date.now();
    await d.page.waitForTimeout(5000);
    const m1 = await metric(), seconds = (Date.now() - t0) / 1000;
    const idleCpu = {busy: (m1.task - m0.task) / seconds, script: (m1.script - m0.script) / seconds,
      fps: (m1.frames - m0.frames) / seconds};

    const record = (on) => d.run((r) => {
      window.__perf.record = r;
      if (r) window.__perf.frames = [];
      return window.__perf.frames;
    }, on);
    await record(true);
    // Up to 300, or what 10 s bring: a page asleep at rest runs none.
    await d.run(() => new Promise((resolve) => {
      const end = performance.now() + 10000;
      const poll = () => (window.__perf.frames.length >= 300 || performance.now() > end ? resolve() : setTimeout(poll, 50));
      poll();
    }));
    const idle = await record(false);

    // The game: card after card until the bottle has spun over 300 frames.
    const look = () => d.run(gameState);
    // A tap the game ignores (a card still coming in) is tapped again.
    const tapUntil = async (name, fn, arg, what) => {
      await d.run((n) => {
        window.__perf.tapping = n;
      }, name);
      for (let i = 0; i < 8; i++) {
        // The game ignores a tap on a card shown less than 0.35 s ago.
        await d.page.waitForTimeout(tapWait());
        await d.tapObject(name);
        try {
          return await d.until(fn, arg, what, 2000);
        } catch (e) {
          if (!/^Error: waited/.test(e.message)) throw e;
        }
      }
      throw new Error(`no ${what} after 8 taps on ${name}; the game shows ${(await look()).sig}`);
    };
    const changed = `(sig) => (${gameState})().sig !== sig`;
    await tapUntil('Category1Button', `() => (${gameState})().title !== ''`, null, 'first card');
    await d.run(() => {
      window.__perf.recordNext = true;
    });
    let s = await look(), spins = 0;
    const spin = [], sleeps = [];
    // Until the bottle has spun over 300 frames and 20 taps brought a next
    // card, within 3 minutes.
    const deadline = Date.now() + 180000;
    const enough = async () => spin.length >= 300 && (await d.run(() => window.__perf.nextCard.filter((e) => e.on === 'TapArea').length)) >= 20;
    for (let step = 0; !(await enough()) && Date.now() < deadline; step++) {
      if (step > 600) throw new Error('the bottle did not spin over 300 frames in 600 cards');
      // A panel over the card (the next reader, the end, the rating) takes
      // the tap first.
      if (s.bottle && !s.end && !s.rate && !s.next) {
        await record(true);
        await tapUntil('TapArea', `(turn) => (${gameState})().turn !== turn`, s.turn, 'turn of the bottle');
        // At rest once it has not moved for 700 ms.
        await d.run(() => new Promise((resolve) => {
          const bottle = document.querySelector('#stage [data-object="Bottle"]');
          let turn = bottle.style.transform, still = performance.now();
          const poll = () => {
            if (bottle.style.transform !== turn) [turn, still] = [bottle.style.transform, performance.now()];
            if (performance.now() - still > 700) resolve();
            else setTimeout(poll, 50);
          };
          poll();
        }));
        // How soon the page stops asking for frames once the bottle is
        // still: its last callback, looked at 1.5 s later (the first spins).
        if (sleeps.length < 3) {
          sleeps.push(await d.run(() => new Promise((resolve) => {
            const bottle = document.querySelector('#stage [data-object="Bottle"]');
            const turn = bottle.style.transform, still = performance.now() - 700;
            setTimeout(() => {
              const P = window.__perf;
              const moved = bottle.style.transform !== turn;
              resolve(moved || performance.now() - P.rafLast < 200 ? null : Math.max(0, P.rafLast - still));
            }, 1500);
          })));
        }
        spin.push(...(await record(false)).filter((f) => f[2]));
        spins++;
        s = await look();
        if (!s.bottle) continue;  // already put away
      }
      let target = 'TapArea';
      if (s.end) {
        let n = 1;
        while (n < 4 && !(await d.run(shownIn, `EndCategory${n}`))) n++;
        target = `EndCategory${n}`;
      } else if (s.rate) {
        target = 'CloseRateButton';
      } else if (s.next) {
        target = 'NextPlayerClose';
      }
      await tapUntil(target, changed, s.sig, `change from ${s.sig}`);
      s = await look();
    }
    if (d.errors.length) throw new Error(d.errors.join('\n'));
    const heap = await d.run(() => [window.__perf.heapInitial, window.__perf.heap]);
    // Taps on the card that brought the next card: from the tap to its paint.
    const taps = (await d.run(() => window.__perf.nextCard)).filter((e) => e.on === 'TapArea' && e.painted !== null && e.tap !== null);
    return {cpu, idleDom, idleCpu, idle, spin, spins, sleeps, nextCard: taps.map((e) => e.painted - e.tap), nextCardParts: tapParts(taps),
      heapInitial: heap[0], heap: heap[1]};
  } finally {
    await context.close();
  }
}

// 400 ms and up to a display frame more, so that the taps land at any
// moment of the display's frame, as a finger's do. With --tap-locked, 400 ms
// (24 frames at 60 Hz): every tap keeps the phase of the one before.
const tapWait = () => 400 + (opts.tapLocked ? 0 : Math.random() * 1000 / 60);

// Where a tap's time goes (see the probe's look()).
export const TAP_PARTS = [['got', 'tap', 'the page gets it'], ['changed', 'got', 'the handler has changed the text'],
  ['frame', 'changed', 'the next frame\'s callbacks'], ['painted', 'frame', 'painted']];
function tapParts(taps) {
  return Object.fromEntries(TAP_PARTS.map(([to, from]) => [to, taps.filter((e) => e[to] !== null && e[from] !== null).map((e) => e[to] - e[from])]));
}

// The same taps and probe on a bare page whose pointerup only sets the text:
// what a tap to a paint costs in this browser before any page work.
const BARE_PAGE = `<!doctype html><meta name="viewport" content="width=device-width">
<div id="stage"><div data-object="TapArea" style="position:fixed;inset:0"><p data-object="CardText">card 0</p></div></div>
<script>
let n = 0;
const area = document.querySelector('[data-object="TapArea"]');
area.addEventListener('pointerdown', (e) => e.preventDefault());
area.addEventListener('pointerup', () => {
  document.querySelector('[data-object="CardText"]').textContent = 'card ' + ++n;
});
</script>`;
export async function bareTaps(browser, urls, cpu, count) {
  const context = await openContext(browser, false, {isolated: true});
  try {
    const url = new URL('bare-tap.html', urls.app).href;
    await context.route(url, (r) => r.fulfill({body: BARE_PAGE, contentType: 'text/html', headers: {'cross-origin-opener-policy': 'same-origin',
      'cross-origin-embedder-policy': 'require-corp'}}));
    const d = await newPage(context, {cpu});
    await d.page.goto(url, LOAD);
    await d.run(() => {
      window.__perf.tapping = 'TapArea';
      window.__perf.recordNext = true;
    });
    for (let i = 0; i < count; i++) {
      await d.page.waitForTimeout(tapWait());
      await d.tapObject('TapArea');
      await d.until((k) => window.__perf.nextCard.length > k && window.__perf.nextCard[k].painted !== null, i, 'the text painted', 2000);
    }
    const taps = await d.run(() => window.__perf.nextCard);
    return {cpu, nextCard: stats(taps.map((e) => e.painted - e.tap)), parts: partStats(tapParts(taps))};
  } finally {
    await context.close();
  }
}
const partStats = (parts) => Object.fromEntries(Object.entries(parts).map(([k, v]) => [k, stats(v)]));
export const partsText = (parts) => TAP_PARTS.map(([k, , what]) => `${what} +${f1(parts[k].median)}`).join(', ');

// Sessions of engineCost at one CPU rate as one: every frame pooled, and
// each session's medians to show how much they differ.
export function mergeSessions(list) {
  const idle = list.flatMap((x) => x.idle), spin = list.flatMap((x) => x.spin);
  const mean = (f) => list.reduce((s, x) => s + f(x), 0) / list.length;
  return {
    cpu: list[0].cpu, sessions: list.length,
    idleDom: {mutations: list.reduce((s, x) => s + x.idleDom.mutations, 0), frames: list.reduce((s, x) => s + x.idleDom.frames, 0),
      seconds: 2 * list.length},
    idleCpu: {busy: mean((x) => x.idleCpu.busy), script: mean((x) => x.idleCpu.script), fps: mean((x) => x.idleCpu.fps)},
    idle: {...frameStats(idle), sessionMedians: list.map((x) => frameStats(x.idle).total.median)},
    spin: {...frameStats(spin), spins: list.reduce((s, x) => s + x.spins, 0), sessionMedians: list.map((x) => frameStats(x.spin).total.median)},
    sleeps: list.flatMap((x) => x.sleeps), nextCard: stats(list.flatMap((x) => x.nextCard)),
    nextCardParts: partStats(Object.fromEntries(TAP_PARTS.map(([k]) => [k, list.flatMap((x) => x.nextCardParts[k])]))),
    heapInitial: Math.max(...list.map((x) => x.heapInitial)), heap: Math.max(...list.map((x) => x.heap)),
  };
}

function frameStats(frames) {
  const total = stats(frames.map((f) => f[0])), present = stats(frames.map((f) => f[1]));
  return {frames: frames.length, total, present, engine: stats(frames.map((f) => f[0] - f[1]))};
}

// the module's frame entry point.
export async function profileIdle(browser, urls) {
  const context = await openContext(browser, true, {isolated: true});
  try {
    const d = await newPage(context, {cpu: 1});
    await d.page.goto(urls.app, LOAD);
    await walk(d, {toCard: false});
    await d.page.waitForTimeout(1000);
    await d.cdp.send('Profiler.enable');
    await d.cdp.send('Profiler.setSamplingInterval', {interval: 50});
    await d.cdp.send('Profiler.start');
    await d.page.waitForTimeout(5000);
    const {profile} = await d.cdp.send('Profiler.stop');
    const nodes = new Map(profile.nodes.map((n) => [n.id, n]));
    const parent = new Map();
    for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
    const label = (f) => `${shortName(f.functionName)} ${f.url ? path.basename(f.url) : ''}`.trim();
    const self = new Map(), total = new Map();
    let inFrame = 0;
    for (const id of profile.samples) {
      const stack = [];
      for (let k = id; k !== undefined; k = parent.get(k)) stack.push(nodes.get(k).callFrame);
      if (!stack.some((f) => f.functionName === 'frame' && !f.url.includes('.js'))) continue;
      inFrame++;
      const k = label(stack[0]);
      self.set(k, (self.get(k) || 0) + 1);
      for (const f of new Set(stack.map(label))) total.set(f, (total.get(f) || 0) + 1);
    }
    // Leaving out the way in (tick, the entry point...), on nearly every stack.
    const top = (m, n) => [...m].map(([fn, c]) => ({fn, share: c / (inFrame || 1)})).filter((x) => x.share < 0.95)
      .sort((x, y) => y.share - x.share).slice(0, n);
    return {samples: inFrame, self: top(self, 10), total: top(total, 16)};
  } finally {
    await context.close();
  }
}
