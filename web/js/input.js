// Pointer and keyboard input on the stage, sent to the engine in canvas
// units: one pointer followed at a time (press, move, release, cancel), and
// Enter or Space on a focused control as a tap at its centre. A pointer on
// the first screen that index.html painted, before the engine runs (even
// before this script ran: index.html keeps those), is kept and delivered
// once it does, a tap a task.

import {app, guard, nextTask, stage} from './core.js';
import {toCanvas} from './stage.js';

// As the engine's pointer kinds.
const DOWN = 0, MOVE = 1, UP = 2, CANCEL = 3;

let pointer = null;  // the one pointer being followed

const early = [];  // [kind, clientX, clientY] before the engine ran
const EARLY_MAX = 256;

// Until what came early is delivered, what follows waits behind it.
const waits = () => !app.running || early.length > 0;

function sendPointer(kind, e) {
  if (waits()) {
    if (early.length < EARLY_MAX || kind !== MOVE) early.push([kind, e.clientX, e.clientY]);
    return;
  }
  const [x, y] = toCanvas(e.clientX, e.clientY);
  guard(() => app.M._clk_pointer(kind, x, y));
}

// The engine runs: what the player did before reaches it, in order, each
// tap in a task of its own (one may build a whole screen).
export function deliverEarlyInput() {
  if (!early.length) return;
  nextTask(() => {
    while (early.length && app.running) {
      const [kind, cx, cy] = early.shift();
      const [x, y] = toCanvas(cx, cy);
      guard(() => app.M._clk_pointer(kind, x, y));
      if (kind === UP || kind === CANCEL) break;
    }
    if (app.running) deliverEarlyInput();
  });
}

function down(e) {
  // Before the engine runs, only a painted first screen takes taps.
  if (app.failed || (!app.running && !stage.firstElementChild) || pointer !== null ||
      (e.pointerType === 'mouse' && e.button !== 0)) return;
  // A finger's tap is followed by emulated mouse events, whose mousedown
  // would take the focus from the keyboard field the tap just opened.
  if (e.pointerType !== 'mouse') e.preventDefault();
  pointer = e.pointerId;
  try {
    stage.setPointerCapture(e.pointerId);
  } catch (err) {
    // the pointer is already gone
  }
  sendPointer(DOWN, e);
}
function move(e) {
  if (e.pointerId === pointer) sendPointer(MOVE, e);
}
function up(e) {
  if (e.pointerId !== pointer) return;
  pointer = null;
  sendPointer(UP, e);
}
function cancel(e) {
  if (e.pointerId !== pointer) return;
  pointer = null;
  if (waits()) early.push([CANCEL, 0, 0]);
  else guard(() => app.M._clk_pointer(CANCEL, 0, 0));
}
stage.addEventListener('pointerdown', down);
stage.addEventListener('pointermove', move);
// The engine clicks inside this handler, within the browser's gesture:
// that is what lets a click focus the keyboard's field.
stage.addEventListener('pointerup', up);
stage.addEventListener('pointercancel', cancel);
stage.addEventListener('lostpointercapture', cancel);

// What index.html kept of a finger on its painted screen before this script
// ran, taken over as if it came now (a press still held is followed from here).
const painted = window.clinkoEarlyInput;
if (painted) {
  painted.stop();
  const handlers = {pointerdown: down, pointermove: move, pointerup: up, pointercancel: cancel};
  for (const e of painted.splice(0)) handlers[e.type]({...e, preventDefault() {}});
}

// Enter or Space on a focused control taps its centre.
stage.addEventListener('keydown', (e) => {
  const n = e.target && e.target._clinko;
  if (!app.running || !n || !n.control || (e.key !== 'Enter' && e.key !== ' ')) return;
  e.preventDefault();
  if (e.repeat) return;
  const r = n.el.getBoundingClientRect();
  const [x, y] = toCanvas(r.left + r.width / 2, r.top + r.height / 2);
  guard(() => {
    app.M._clk_pointer(DOWN, x, y);
    app.M._clk_pointer(UP, x, y);
  });
});
