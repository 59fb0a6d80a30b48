// The report: every figure beside the limit's and its ratio, then the goals
// held or missed.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {GOALS} from './web_options.mjs';
import {partsText} from './web_engine.mjs';
import {f1, f3, kib, mib, pct, ratio, spread, stats} from './web_stats.mjs';

// ---- report ----

// The runs' long tasks grouped by the step they hold or follow.
export function byWhen(runs) {
  const groups = {};
  for (const r of runs) for (const [k, d] of r.longWhen || []) (groups[k] = groups[k] || []).push(d);
  return Object.fromEntries(Object.entries(groups).map(([k, v]) => [k, stats(v)]));
}

// The first paint's way, in the order things happen.
export const STEPS = [['scripts', 'scripts run'], ['wasm', 'wasm fetched'], ['data', 'start data fetched'], ['instantiated', 'instantiated'],
  ['main', 'main done'], ['frame', 'first engine frame'], ['shown', 'painted'], ['content', 'content file fetched']];


// The brotli size of the build's wasm: its twin, else compressed here.
export function wasmBrotli(dist) {
  const name = fs.readdirSync(dist).find((f) => /^clinko(\.[0-9a-f]+)?\.wasm$/.test(f));
  const file = path.join(dist, name);
  return fs.existsSync(file + '.br') ? fs.statSync(file + '.br').size : zlib.brotliCompressSync(fs.readFileSync(file)).length;
}



export function report(r) {
  const out = [];
  out.push(`Chromium ${r.chromium}, ${r.nproc} CPUs (${r.cpu}); ${r.dist} served by ${r.server} ` +
    `(${r.precompressed} precompressed files, ${r.serviceWorker ? 'a' : 'no'} service worker); ${r.runs} runs each; ` +
    `${r.minutes.toFixed(1)} minutes in all.`);
  out.push(`The limit: a minimal single-file page (bench/web_single.mjs: the launch alert over the notice, the roster, ` +
    `the deck page and a card, the first deck inlined), ${r.limit.bytes} bytes, ${kib(r.limit.brotli)} brotli ` +
    `(${kib(r.limit.gzip)} gzip), its script ${r.limit.script} bytes, served by ${r.limit.server} with the app's policy and its hashes.`);
  out.push('');
  const loads = Object.entries(r.loads);
  if (loads.length) {
    out.push('Times in ms from navigation start: median (p10–p90); the limit measured in the same runs, alternated.');
    out.push('');
    out.push('| Load | First usable paint | Limit | Ratio | First card | Limit | Ratio | Tap on the deck to its card | ' +
      'Deck tapped before its content | Longest task (max); the limit\'s max | Runs with a task > 50 ms | On the link to the card (page and worker) | The limit\'s |');
    out.push('|---|---|---|---|---|---|---|---|---|---|---|---|---|');
    for (const [name, l] of loads) {
      out.push(`| ${name} | ${spread(l.ready)} | ${spread(l.limitReady)} | ${ratio(l.ready, l.limitReady).toFixed(2)}× | ` +
        `${spread(l.card)} | ${spread(l.limitCard)} | ${ratio(l.card, l.limitCard).toFixed(2)}× | ${spread(l.tapToCard)} | ` +
        `${l.tapBeforeContent} of ${l.ready.n} | ${f1(l.longest.median)} (${f1(l.longest.max)}); limit ${f1(l.limitLongest.max)} | ` +
        `${l.runsOver50} of ${l.longest.n} | ${kib(l.bytes.median)} | ${kib(l.limitBytes.median)} |`);
    }
    out.push('');
    for (const [name, l] of loads) {
      if (l.retried.length) out.push(`${name}: ${l.retried.length} runs failed and were run again (${[...new Set(l.retried)].join('; ')}).`);
      if (l.contentFetches > 1) out.push(`${name}: the content file was fetched ${l.contentFetches} times in a run.`);
      if (l.swFetches && l.throttled) {
        const w = l.swFetches;
        out.push(`${name}: the service worker's own ${w.n} requests took ${w.n ? `${f1(w.duration.min)}–${f1(w.duration.max)} ms ` +
          `(median ${f1(w.duration.median)})` : 'nothing to see'}${w.error ? ` (${w.error})` : ''}: on the throttled link, as the page's are.`);
      }
    }
    // What the link alone allows on a cold load: the least any page could do
    // with these bytes, all in one response on one connection (a round trip
    // to open it, one for the request, then the bytes at the link's rate).
    // A page whose card needs more requests pays for them on top.
    for (const [name, l] of loads) {
      if (!l.network || l.kind !== 'cold') continue;
      const n = l.network;
      const floor = (bytes) => 2 * n.latency + (bytes / n.down) * 1000;
      const app = floor(l.bytes.median), lim = floor(l.limitBytes.median);
      out.push(`${name}: in one response the link puts the app's first card no sooner than ${f1(app)} ms (two round trips of ` +
        `${f1(n.latency)} ms and ${kib(l.bytes.median)} at ${(n.down / 1000).toFixed(0)} kB/s), the limit's no sooner than ` +
        `${f1(lim)} ms (${kib(l.limitBytes.median)}); measured ${f1(l.card.median)} and ${f1(l.limitCard.median)} ms, ` +
        `${(l.card.median / app).toFixed(2)}× and ${(l.limitCard.median / lim).toFixed(2)}× their floors; ` +
        `${GOALS.cardThrottled}× the limit's measured card is ${f1(GOALS.cardThrottled * l.limitCard.median)} ms.`);
    }
    for (const [name, l] of loads) {
      const list = (w) => Object.entries(w || {}).map(([k, v]) => `${k} ${v.n} (${f1(v.median)}, max ${f1(v.max)})`).join(', ');
      if (l.longWhen && Object.keys(l.longWhen).length) {
        out.push(`${name}, tasks > 50 ms by the step they hold or follow (count, median, max): ${list(l.longWhen)}; ` +
          `the limit: ${list(l.limitLongWhen) || 'none'}.`);
      }
    }
    const own = loads.filter(([, l]) => l.ownTask.max > 50);
    if (own.length) {
      out.push(`Left out of the long tasks: the task that runs the bench's own script in the page, ` +
        `${own.map(([name, l]) => `up to ${f1(l.ownTask.max)} ms in ${name}`).join(', ')}.`);
    }
    out.push('');
    out.push('Where the app\'s first paint goes (median ms from navigation start):');
    out.push('');
    out.push(`| Load | ${STEPS.map(([, t]) => t).join(' | ')} |`);
    out.push(`|---|${STEPS.map(() => '---|').join('')}`);
    for (const [name, l] of loads) out.push(`| ${name} | ${STEPS.map(([k]) => f1(l.steps[k].median)).join(' | ')} |`);
    out.push('');
  }
  for (const v of [r.visit, r.visitAsAsked].filter(Boolean)) {
    out.push(`A first visit, loopback, taking ${v.encoding}: ${kib(v.card)} up to the first card with no service worker, ` +
      `${kib(v.all)} in all with the service worker's install (bytes on the wire, headers included).`);
    out.push(`  its ${v.requests.length} requests up to the first card (body bytes): ` +
      v.requests.map(([f, n]) => `${f} ${n}`).join(', '));
  }
  if (r.rest) {
    out.push('');
    out.push(`At rest, 1× CPU, over ${r.restSeconds} s a screen:`);
    out.push('');
    out.push('| Screen | Main thread busy (ms/s) | Animation-frame callbacks/s | Engine frames/s |');
    out.push('|---|---|---|---|');
    for (const s of r.rest) out.push(`| ${s.screen} | ${(s.busy * 1000).toFixed(2)} (${pct(s.busy, 2)}) | ${s.callbacks.toFixed(1)} | ${f1(s.frames)} |`);
  }
  if (r.engine.length) {
    out.push('');
    out.push('| Engine frame (ms) | CPU | Frames | Median | Mean | p90 | Session medians | of which present() median |');
    out.push('|---|---|---|---|---|---|---|---|');
    for (const e of r.engine) {
      for (const [name, s] of [['idle, categories', e.idle], [`bottle spinning (${e.spin.spins} spins)`, e.spin]]) {
        out.push(`| ${name} | ${e.cpu}× | ${s.frames} | ${f3(s.total.median)} | ${f3(s.total.mean)} | ${f3(s.total.p90)} | ` +
          `${s.sessionMedians.map(f3).join(', ')} | ${f3(s.present.median)} |`);
      }
    }
    out.push('');
    for (const e of r.engine) {
      out.push(`${e.cpu}× CPU: tap on a card to the next card painted ${spread(e.nextCard)} ms (${e.nextCard.n} taps); ` +
        `last frame callback after the bottle stopped: ${sleepsText(e.sleeps)}.`);
      out.push(`${e.cpu}× CPU, the tap's medians (ms): ${partsText(e.nextCardParts)}.`);
      const bare = (r.bareTaps || []).find((b) => b.cpu === e.cpu);
      if (bare) {
        out.push(`${e.cpu}× CPU, a bare page whose pointerup only sets the text, tapped the same way: ${spread(bare.nextCard)} ms ` +
          `(${bare.nextCard.n} taps; ${partsText(bare.parts)}).`);
      }
      out.push(`Idle, ${e.cpu}× CPU: ${e.idleDom.mutations} DOM mutations over ${e.idleDom.seconds} s (${e.idleDom.frames} engine frames); ` +
        `main thread busy ${pct(e.idleCpu.busy)} (script ${pct(e.idleCpu.script)}), ${e.idleCpu.fps.toFixed(1)} engine frames/s.`);
    }
    out.push(`WebAssembly memory: ${mib(heapOf(r, 'heapInitial'))} when instantiated, ${mib(heapOf(r, 'heap'))} after the bottle's spins.`);
  }
  out.push(`wasm ${kib(r.wasmBrotli)} brotli.`);
  out.push('');
  out.push('The goals:');
  out.push('');
  for (const g of goals(r)) out.push(`- ${g.met === null ? 'not measured' : g.met ? 'met' : 'NOT MET'}: ${g.what}`);
  if (r.errors.length) {
    out.push('');
    out.push('Sections that failed (their figures are missing):');
    for (const e of r.errors) out.push(`- ${e}`);
  }
  if (r.trace) {
    const fns = (list) => list.map((x) => `${x.fn} ${pct(x.share)}`).join(', ');
    out.push('');
    out.push(`Longest main-thread tasks of a traced cold start, ${r.trace.on} (first card at ${f1(r.trace.run.card)} ms):`);
    for (const t of r.trace.tasks) {
      out.push(`- ${f1(t.ms)} ms at ${f1(t.at)} ms: ${t.children.map((c) => `${c.name}${c.what ? ' ' + path.basename(String(c.what)) : ''} ${f1(c.ms)}`).join(', ')}`);
      out.push(`  self: ${fns(t.self)}`);
      out.push(`  on the stack: ${fns(t.total)}`);
    }
    if (r.trace.idle) {
      out.push(`Idle engine frames, ${r.trace.idle.samples} samples inside the frame entry point:`);
      out.push(`  self: ${fns(r.trace.idle.self)}`);
      out.push(`  on the stack: ${fns(r.trace.idle.total)}`);
    }
  }
  console.log(out.join('\n'));
}

const sleepsText = (sleeps) => sleeps.map((x) => (x === null ? 'never' : `${f1(x)} ms`)).join(', ') || 'no spin';
const heapOf = (r, k) => Math.max(...r.engine.map((e) => e[k]));

// Each goal with its figure and whether it is met (null: not measured in
// this run).
export function goals(r) {
  const list = [];
  const add = (what, met) => list.push({what, met});
  const loads = Object.values(r.loads);
  const load = (cpu, throttled, kind) => loads.find((l) => l.cpu === cpu && l.throttled === throttled && l.kind === kind);
  const cold1 = load(1, false, 'cold'), cold4 = load(4, true, 'cold'), warm4 = load(4, true, 'warm');
  const cold6 = [[load(6, false, 'cold'), 'on loopback'], [load(6, true, 'cold'), 'at Slow 4G']].filter(([l]) => l);
  const vs = (l, a, b, limit, what) => {
    if (!l) return add(`${what} ≤ ${limit}× the limit: not measured`, null);
    const x = ratio(l[a], l[b]);
    add(`${what} ≤ ${limit}× the limit: ${x.toFixed(2)}× (${f1(l[a].median)} against ${f1(l[b].median)} ms)`, x <= limit);
  };
  vs(cold4, 'ready', 'limitReady', GOALS.readyThrottled, 'first usable paint at 4×/Slow 4G cold');
  vs(cold1, 'ready', 'limitReady', GOALS.readyLoopback, 'first usable paint on loopback cold');
  vs(cold4, 'card', 'limitCard', GOALS.cardThrottled, 'first card at 4×/Slow 4G cold');
  vs(warm4, 'card', 'limitCard', GOALS.cardWarm, 'first card at 4×/Slow 4G warm');
  vs(cold1, 'card', 'limitCard', GOALS.cardLoopback, 'first card on loopback cold');
  const asked = r.visitAsAsked;
  if (asked) {
    add(`a first visit ≤ ${kib(GOALS.visitBytes)} in all (${asked.encoding}): ${kib(asked.all)}`, asked.all <= GOALS.visitBytes);
    add(`the first card's share ≤ ${kib(GOALS.cardBytes)}: ${kib(asked.card)}`, asked.card <= GOALS.cardBytes);
  } else {
    add('a first visit\'s bytes: not measured', null);
  }
  for (const s of r.rest || []) {
    add(`at rest on ${s.screen}: 0 animation-frame callbacks and ≤ ${pct(GOALS.restBusy, 1)} main thread over ${f1(s.seconds)} s: ` +
      `${s.callbacks.toFixed(2)}/s, ${pct(s.busy, 3)}`, s.callbacks <= GOALS.restCallbacks && s.busy <= GOALS.restBusy);
  }
  if (!r.rest) add('at rest: not measured', null);
  const engine1 = r.engine.find((e) => e.cpu === 1);
  if (engine1) {
    const sleeps = engine1.sleeps;
    add(`back to rest within ${GOALS.sleepAfterSpin} ms after the bottle stops: ${sleepsText(sleeps)}`,
      sleeps.length ? sleeps.every((x) => x !== null && x <= GOALS.sleepAfterSpin) : null);
    add(`tap to next card painted ≤ ${GOALS.nextCard} ms median at 1×: ${f1(engine1.nextCard.median)} ms (${engine1.nextCard.n} taps)`,
      engine1.nextCard.n ? engine1.nextCard.median <= GOALS.nextCard : null);
  } else {
    add('after the bottle, and tap to next card: not measured', null);
  }
  for (const [l, where] of cold6) {
    add(`no task over ${GOALS.longTask} ms in ${l.longest.n} cold runs at 6× ${where}, the deck tapped as early as possible ` +
      `(before its content in ${l.tapBeforeContent}): ${l.runsOver50} runs over, longest ${f1(l.longest.max)} ms`, l.runsOver50 === 0);
  }
  if (!cold6.length) {
    add('no task over 50 ms at 6×: not measured', null);
  }
  add(`wasm ≤ ${kib(GOALS.wasmBrotli)} brotli: ${kib(r.wasmBrotli)}`, r.wasmBrotli <= GOALS.wasmBrotli);
  if (engine1) {
    add(`engine < 0.5 ms per frame, idle (median, 1×): ${engine1.idle.frames ? `${f3(engine1.idle.total.median)} ms` : 'no frame at rest'}`,
      engine1.idle.frames ? engine1.idle.total.median < GOALS.engineFrame : true);
    add(`engine < 0.5 ms per frame, bottle spinning (median, 1×): ${f3(engine1.spin.total.median)} ms`,
      engine1.spin.frames ? engine1.spin.total.median < GOALS.engineFrame : null);
    add('no DOM change on an idle frame', r.engine.every((e) => e.idleDom.mutations === GOALS.idleMutations));
    add(`initial wasm memory ≤ 4 MiB: ${mib(heapOf(r, 'heapInitial'))}`, heapOf(r, 'heapInitial') <= GOALS.initialMemory);
  }
  return list;
}
