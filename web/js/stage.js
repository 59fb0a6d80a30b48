// Where the stage sits in the viewport and at what scale, the orientation
// the engine asked for (the screen's lock where the browser grants it, a
// stage the page turns or boxes where it does not), the canvas size the
// engine is given, and viewport pixels turned into canvas units for input.

import {app, stage} from './core.js';
import {wake} from './frames.js';

const SHORT_SIDE = 360;  // the layout's shorter side, in canvas units
const LONG_SIDE = 640;   // and its longer one
const TABLET_SHORT_SIDE = 600;  // CSS pixels: from this size on, a touch screen is a tablet
// The largest scale at which the canvas still holds the 360 × 640 layout:
// a phone gets 360 units across, a squarer tablet a little more.
function fitScale(w, h) {
  return Math.min(Math.min(w, h) / SHORT_SIDE, Math.max(w, h) / LONG_SIDE);
}
const PORTRAIT = 0, LEFT = 1, RIGHT = 2;  // as the engine's Orientation
// Turning a phone counter-clockwise gives landscape-primary.
const LOCK_TYPES = ['portrait-primary', 'landscape-primary', 'landscape-secondary'];

let requested = null;    // the orientation the engine asked for, or null
// The landscape side asked for first since the menus: the side the players
// hold the phone on. Asking for the other one where the screen cannot be
// locked (a browser tab) turns the stage around.
let turnBase = null;
const turned = () => requested !== null && requested !== PORTRAIT && turnBase !== null && requested !== turnBase;
let lockState = 'none';  // none, pending, locked (the screen turns) or fallback (the page shapes the stage)
// The stage's place in the viewport: its top-left corner (ox, oy) before
// rotation, the scale, the rotation and the canvas size in units.
const view = {vw: 0, vh: 0, ox: 0, oy: 0, scale: 1, rotation: 0, letterbox: false, cw: SHORT_SIDE, ch: SHORT_SIDE, lift: 0};
let sent = null;         // canvas size last given to the engine
let lift = 0;            // CSS pixels the stage is moved up, over the on-screen keyboard
const LONG_PER_SHORT = 16 / 9;  // a letterboxed stage's proportions

// Only a device the player can turn makes a turned stage worth showing.
function touchDevice() {
  if (navigator.maxTouchPoints > 0) return true;
  return typeof window.matchMedia === 'function' && window.matchMedia('(pointer: coarse)').matches;
}

// Whether the viewport shows the other shape than the one requested, and
// the page, not the screen, has to make up for it.
function wrongShape(vw, vh) {
  if (lockState !== 'fallback' || requested === null) return false;
  return requested === PORTRAIT ? vw > vh : vw < vh;
}

// Degrees the stage turns clockwise so that the requested side is up. A
// landscape-left stage has its top at the viewport's right; right is the
// opposite.
function stageRotation() {
  if (requested === PORTRAIT) {
    const type = screen.orientation && screen.orientation.type;
    return type === 'landscape-secondary' ? 90 : -90;
  }
  return requested === LEFT ? 90 : -90;
}

// Where the stage goes. A touch device turns it so that the requested
// side is up once the player turns the device; anywhere else the stage
// keeps the requested shape, as large as fits, centred, with the page's
// background around it.
function placement(vw, vh) {
  if (!wrongShape(vw, vh)) {
    const scale = fitScale(vw, vh);
    const rotation = lockState === 'fallback' && turned() ? 180 : 0;
    return {ox: 0, oy: 0, scale, rotation, letterbox: false, cw: vw / scale, ch: vh / scale};
  }
  // A phone is turned by hand, so the stage turns with it. So is a tablet
  // for a game: a landscape band across an upright tablet would use a third
  // of its screen. Held sideways, a tablet has room for the menus' column
  // upright, boxed like a desktop.
  if (touchDevice() && (requested !== PORTRAIT || Math.min(vw, vh) < TABLET_SHORT_SIDE)) {
    const scale = fitScale(vw, vh);
    return {ox: 0, oy: 0, scale, rotation: stageRotation(), letterbox: false, cw: vh / scale, ch: vw / scale};
  }
  // Portrait in a wide viewport: a column as tall as the viewport; landscape
  // in a tall one: a band as wide as it.
  const w = requested === PORTRAIT ? Math.min(vw, vh / LONG_PER_SHORT) : vw;
  const h = requested === PORTRAIT ? vh : Math.min(vh, vw / LONG_PER_SHORT);
  const scale = fitScale(w, h);
  return {ox: (vw - w) / 2, oy: (vh - h) / 2, scale, rotation: 0, letterbox: true, cw: w / scale, ch: h / scale};
}

export function layout() {
  const vw = window.innerWidth, vh = window.innerHeight;
  if (!vw || !vh) return;
  const p = placement(vw, vh);
  const {ox, oy, scale, rotation, cw, ch} = p;
  if (vw !== view.vw || vh !== view.vh || ox !== view.ox || oy !== view.oy || scale !== view.scale ||
      rotation !== view.rotation || lift !== view.lift) {
    Object.assign(view, {vw, vh, lift}, p);
    const s = stage.style;
    // Layout lengths are multiples of 1/64 px: rounded down, the scaled
    // stage would stop short of the viewport's edge by a sliver.
    s.width = Math.ceil(cw * 64) / 64 + 'px';
    s.height = Math.ceil(ch * 64) / 64 + 'px';
    s.transform = (lift ? `translate(0,${-lift}px) ` : '') + (rotation === 180 ? `translate(${vw}px,${vh}px) rotate(180deg) scale(${scale})`
                : rotation === 90 ? `translate(${vw}px,0) rotate(90deg) scale(${scale})`
                : rotation === -90 ? `translate(0,${vh}px) rotate(-90deg) scale(${scale})`
                : ox || oy ? `translate(${ox}px,${oy}px) scale(${scale})`
                : `scale(${scale})`);
  }
  if (app.running && (!sent || sent[0] !== cw || sent[1] !== ch)) {
    sent = [cw, ch];
    app.M._clk_resize(cw, ch);
  }
}

// The stage moved up by px CSS pixels (0: in place), and how far it is now.
export function setLift(px) {
  if (px === lift) return;
  lift = px;
  layout();
}
export function lifted() {
  return lift;
}

// The engine's canvas size, laid out afresh.
export function canvasSize() {
  layout();
  return [view.cw, view.ch];
}

// Once main has run, the next layout gives the engine its size again.
export function resendSize() {
  sent = null;
  layout();
}

// Viewport pixels to canvas units.
export function toCanvas(clientX, clientY0) {
  const {vw, vh, ox, oy, scale, rotation} = view;
  const clientY = clientY0 + lift;
  if (rotation === 180) return [(vw - clientX) / scale, (vh - clientY) / scale];
  if (rotation === 90) return [clientY / scale, (vw - clientX) / scale];
  if (rotation === -90) return [(vh - clientY) / scale, clientX / scale];
  return [(clientX - ox) / scale, (clientY - oy) / scale];
}

export function requestOrientation(o) {
  if (o === PORTRAIT) turnBase = null;
  else if (turnBase === null) turnBase = o;
  requested = o;
  const so = screen.orientation;
  let pending = null;
  if (so && typeof so.lock === 'function') {
    try {
      pending = so.lock(LOCK_TYPES[o]);
    } catch (e) {
      pending = null;
    }
  }
  if (pending && typeof pending.then === 'function') {
    lockState = 'pending';
    // The side the engine reads may change with the lock's answer.
    pending.then(() => {
      if (requested === o) lockState = 'locked';
      layout();
      wake();
    }, () => {
      if (requested === o) lockState = 'fallback';
      layout();
      wake();
    });
  } else {
    lockState = 'fallback';
  }
  layout();
}

// What the player sees: while the page turns the stage, the requested side;
// otherwise what the screen reports.
export function orientation() {
  if (requested !== null && (lockState === 'fallback' || lockState === 'pending')) return requested;
  if (window.innerHeight >= window.innerWidth) return PORTRAIT;
  const type = screen.orientation && screen.orientation.type;
  return type === 'landscape-secondary' ? RIGHT : LEFT;
}

// For tests and debugging: the stage's current geometry.
export function stageView() {
  return Object.assign({}, view, {requested, lockState, turned: turned()});
}

// Then a frame, as the side the engine reads may have changed with them.
const relayout = () => {
  layout();
  wake();
};
window.addEventListener('resize', relayout);
if (screen.orientation && screen.orientation.addEventListener) screen.orientation.addEventListener('change', relayout);
