// The bench's options (from the command line), the conditions its loads run
// under, the phone it plays and the goals it holds the figures to.
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const DIST = path.join(ROOT, 'build/web/dist');

const SECTIONS = ['loads', 'visit', 'rest', 'engine'];
export const opts = {runs: 20, rest: 60, sessions: 3, only: new Set(SECTIONS), json: path.join(ROOT, 'build/bench/web.json'), trace: null, dist: DIST,
  server: 'clinko', clinko: null};
const USAGE = 'usage: node bench/web_perf.mjs [--quick] [--runs N] [--rest S] [--json FILE] [--trace FILE] [--dist DIR] ' +
  '[--loads-on LIST] [--trace-on NAME] [--trace-plain] [--clinko BIN] [--server clinko|node] [--only loads,visit,rest,engine] [--keep-limit] [--tap-locked]';
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i];
  if (a === '--quick') Object.assign(opts, {runs: 3, rest: 10, sessions: 1});
  else if (a === '--runs') opts.runs = Math.max(0, parseInt(process.argv[++i], 10) || 0);  // 0: the engine's frames and the rest only
  else if (a === '--rest') opts.rest = Math.max(1, parseFloat(process.argv[++i]) || 60);
  else if (a === '--json') opts.json = path.resolve(process.argv[++i]);
  else if (a === '--trace') opts.trace = process.argv[++i];
  else if (a === '--loads-on') opts.loadsOn = process.argv[++i].replace(/(\d)x/g, '$1×').split(',');
  else if (a === '--trace-plain') opts.tracePlain = true;
  else if (a === '--trace-on') opts.traceOn = process.argv[++i].replace(/(\d)x/g, '$1×');
  else if (a === '--dist') opts.dist = path.resolve(process.argv[++i]);
  else if (a === '--only') opts.only = new Set(process.argv[++i].split(',').filter((x) => SECTIONS.includes(x)));
  else if (a === '--keep-limit') opts.keepLimit = true;
  else if (a === '--tap-locked') opts.tapLocked = true;
  else if (a === '--clinko') opts.clinko = path.resolve(process.argv[++i]);
  else if (a === '--server' && ['clinko', 'node'].includes(process.argv[i + 1])) opts.server = process.argv[++i];
  else {
    console.error(USAGE);
    process.exit(2);
  }
}

// DevTools' "Slow 4G" preset, the one called "Fast 3G" before Chrome 123:
// 150 ms * 3.75 of latency, 1.6 Mbit/s * 0.9 down and 750 kbit/s * 0.9 up.
const SLOW_4G = {latency: 562.5, down: 180000, up: 84375};
export const CONDITIONS = [
  {name: 'loopback 1×', cpu: 1, network: null, kinds: ['cold', 'warm']},
  {name: '4×/Slow 4G', cpu: 4, network: SLOW_4G, kinds: ['cold', 'warm']},
  {name: '6× loopback', cpu: 6, network: null, kinds: ['cold']},
  // Where the deck is tapped before its content file is in.
  {name: '6×/Slow 4G', cpu: 6, network: SLOW_4G, kinds: ['cold']},
];
export const PHONE = {viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true, locale: 'en-US'};
export const SEED = 7;  // the engine's random seed, so that every run deals the same cards
export const TIMEOUT = 60000;

// The goals, as ratios to the limit measured in the same run where they
// have one.
export const GOALS = {
  readyLoopback: 1.5,       // first usable paint, loopback cold, × the limit
  readyThrottled: 1.1,      // first usable paint, 4×/Slow 4G cold, × the limit
  cardThrottled: 1.6,       // first card, 4×/Slow 4G cold, × the limit
  cardWarm: 1.5,            // first card, 4×/Slow 4G warm, × the limit
  cardLoopback: 1.3,        // first card, loopback cold, × the limit
  visitBytes: 150 * 1024,   // a first visit in all, every deck of the language kept (as the browser asks: brotli)
  cardBytes: 100 * 1024,    // the first card's share
  restBusy: 0.001,          // main thread at rest, share of the time
  restCallbacks: 0,         // animation-frame callbacks at rest
  sleepAfterSpin: 1000,     // ms from the bottle's stop to the last callback
  nextCard: 20,             // ms, tap to next card painted, median at 1×
  longTask: 50,             // ms, longest task of any cold run at 6×
  wasmBrotli: 53 * 1024,
  // The engine's own figures from before.
  engineFrame: 0.5,         // ms, median engine frame
  idleMutations: 0,
  initialMemory: 4 * 1024 * 1024,
};

// The game's texts for a deck still on its way ("shuffling…" and the like),
// in every language, from the build's start file: not a card.
export const NOT_CARDS = [];  // filled by the entry, from the build it measures
export function waitingTexts(dist) {
  const out = [];
  for (const f of fs.readdirSync(dist).filter((x) => /^start(\.[0-9a-f]+)?\.json$/.test(x))) {
    try {
      let t = JSON.parse(fs.readFileSync(path.join(dist, f), 'utf8')).translation;
      if (typeof t === 'string') t = JSON.parse(t);
      for (const lang of Object.values(t || {})) {
        for (const [k, v] of Object.entries(lang || {})) if (/shuffl|wait|loading/i.test(k) && typeof v === 'string') out.push(v.trim());
      }
    } catch (e) {
      console.error(`${f}: no translations read (${e.message})`);
    }
  }
  return out;
}
