// The frame loop, on demand. After each engine frame the engine says when it
// next needs one (clk_next_frame): at once (animation frames, an engine
// frame at most every 1/clk_target_fps() seconds), at a time (a timer), or
// only when the page calls in (nothing runs: the page is at rest). Every
// call the page makes into the engine runs a frame before it, so that the
// engine's time has caught up when the call is handled, and one after it,
// so that what the call changed is painted at the next display frame rather
// than at the next tick; then the loop goes on as the engine says. The
// turning pictures are drawn in every display frame while they turn.
// `frameCount` is the number of engine frames run so far.

import {app, guard} from './core.js';
import {EXPORTS} from './names.js';
import {drawSpinning} from './ops.js';

let frames = 0;
let lastRun = 0;      // performance.now() of the last engine frame
let due = 0;          // when the running loop's next engine frame is due
let running = false;  // the engine asked for frames at once
let tickAsked = false, timer = 0;
let depth = 0;        // inside a frame or a call into the engine
let again = false;    // the engine was called into meanwhile: it wants a frame

export function frameCount() {
  return frames;
}

const interval = () => 1000 / app.M._clk_target_fps();

// While the loop runs, a frame's time is capped, so that a stall or a hidden
// tab does not throw the bottle on; a frame that wakes the engine from rest
// gives it all the time that passed (a tap after a pause must see it).
function runFrame(now) {
  if (!app.running) return;
  const ms = lastRun ? Math.max(now - lastRun, 0) : interval();
  lastRun = now;
  frames++;
  depth++;
  try {
    guard(() => app.M._clk_frame((running ? Math.min(ms, 100) : ms) / 1000));
  } finally {
    depth--;
  }
}

function askTick() {
  if (tickAsked) return;
  tickAsked = true;
  requestAnimationFrame(tick);
}

// After a frame: animation frames, a timer or nothing, as the engine asks.
function plan() {
  if (!app.running) return;
  clearTimeout(timer);
  timer = 0;
  const next = again ? 0 : app.M._clk_next_frame();
  again = false;
  if (next === 0 && !running) due = lastRun + interval();
  running = next === 0;
  if (running) askTick();
  else if (next > 0) timer = setTimeout(onTimer, Math.max(0, Math.ceil(lastRun + next - performance.now())));
}

function onTimer() {
  timer = 0;
  runFrame(performance.now());
  plan();
}

// The skipped display frames cost one call.
function tick(now) {
  tickAsked = false;
  if (!app.running) return;
  const spins = drawSpinning(now);
  if (running && now + 1 >= due) {  // 1 ms of slack for the display's jitter
    due += interval();
    if (due <= now) due = now + interval();
    runFrame(now);
    plan();
  }
  if (running || spins) askTick();
}

// A call into the engine from the page: a frame before and after it, then
// the loop as the engine says. Inside a frame or another call, only the call.
function call(fn) {
  if (depth || !app.running) {
    again = true;
    return fn();
  }
  runFrame(performance.now());
  depth++;
  let result;
  try {
    result = fn();
  } finally {
    depth--;
  }
  runFrame(performance.now());
  plan();
  return result;
}

// Something the engine reads from the page changed (an alert closed, the
// keyboard's text, the screen turned): it gets a frame to see it.
export function wake() {
  if (app.running) guard(() => app.M._clk_wake());
}

// The entry points that drive the loop itself; every other one is a call.
const LOOP = ['clk_start_step', 'clk_frame', 'clk_next_frame', 'clk_target_fps'];
const POINTER_MOVE = 1;

// Once the game runs, every call into the engine goes through `call`,
// whichever module makes it. A pointer's move only wakes the loop: the
// frames of a drag come at the loop's rate. The module's glue may put the
// plain entry point in its place on a first call: the setter takes it in
// behind ours.
function wrapCalls() {
  for (const name of EXPORTS) {
    const key = '_' + name;
    let fn = app.M[key];
    if (LOOP.includes(name) || typeof fn !== 'function') continue;
    const wrapped = name === 'clk_pointer'
      ? (kind, x, y) => {
        if (kind !== POINTER_MOVE) return call(() => fn(kind, x, y));
        fn(kind, x, y);
        if (!depth) plan();
      }
      : (...args) => call(() => fn(...args));
    Object.defineProperty(app.M, key, {configurable: true, enumerable: true, get: () => wrapped, set: (f) => {
      fn = f;
    }});
  }
}

export function startFrames() {
  wrapCalls();
  running = true;
  askTick();
}
