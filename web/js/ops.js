// The engine's render ops applied to the page: one element per object, kept
// by id (add, del, order, set), large batches put off to a task of their
// own, and the turning pictures (the bottle) moved on at the display's rate
// between two engine frames. The element's node record is `el._clinko`. The
// first screen that index.html painted is taken over as the nodes it shows.
// The ops' and properties' names are those of RENDER_OPS and RENDER_PROPS
// (names.js).
//
// Sections: nodes; the first screen painted from index.html; add, del and
// order; set, and the turning pictures; a new card; batches of ops.

import {guard, nextTask, stage} from './core.js';
import {drawAria, drawPicture, drawText} from './draw.js';
import {fitDirty, fitForget, fitShown, fitSoon} from './fit.js';
import {groupShown, settleFocus} from './focus.js';
import {RENDER_PROPS} from './names.js';

// ---- nodes ----

const nodes = new Map();  // object id → node

function makeNode(id, el = null) {
  if (!el) {
    el = document.createElement('div');
    el.className = 'o';
  }
  const n = {
    id, el, pic: null, txt: null, inner: null,
    px: 0.5, py: 0.5, rot: 0, sx: 1, sy: 1, av: 0, rotAt: 0,
    bg: '', sprite: '', fit: 'contain', radius: 0,
    hasText: false, spans: [], fs: 16, color: '', align: 'center', valign: 'middle', bold: false, fitText: false,
    role: '', control: '', label: '', disabled: false,
  };
  el._clinko = n;
  nodes.set(id, n);
  return n;
}

// ---- the first screen painted from index.html (tools/snapshot.mjs) ----
// Each of its elements carries its object id and the values it was drawn
// with. They become nodes at once (so that Enter on a control and the label
// fitting work before the engine runs); the engine's first frames then find
// them in place: an add of one keeps it where it is, its first set changes
// only what differs (the real screen's size, say). What the engine has not
// claimed once it has drawn as many frames as the snapshot holds is not
// on its screen and goes.
const painted = new Set();
let paintedFrames = 0;
// What the snapshot leaves out of an element's values: these, its name
// (data-object), its box (its style) and plain spans (its text as drawn).
export const DRAWN_DEFAULTS = {
  px: 0.5, py: 0.5, rot: 0, sx: 1, sy: 1, av: 0, alpha: 1, clip: false, bg: '', sprite: '', fit: '', radius: 0,
  hasText: false, align: 'center', valign: 'middle', bold: false, fitText: false, role: '', control: '', label: '',
  disabled: false,
};
function adoptPainted() {
  paintedFrames = Number(stage.dataset.frames) || 0;
  if (!paintedFrames) return;
  delete stage.dataset.frames;
  for (const el of stage.querySelectorAll('.o[data-id]')) {
    const n = makeNode(Number(el.dataset.id), el);
    const s = el.style;
    const drawn = Object.assign({}, DRAWN_DEFAULTS, {name: el.dataset.object, x: parseFloat(s.left),
      y: parseFloat(s.top), w: parseFloat(s.width), h: parseFloat(s.height)}, JSON.parse(el.dataset.op));
    delete el.dataset.id;
    delete el.dataset.op;
    for (const c of el.children) {
      if (c.classList.contains('pic')) n.pic = c;
      if (c.classList.contains('txt')) {
        n.txt = c;
        n.inner = c.firstElementChild;
      }
    }
    if (drawn.hasText && !drawn.spans) drawn.spans = [...n.inner.children].map((span) => [span.textContent, 0]);
    for (const k of Object.keys(drawn)) if (k in n) n[k] = drawn[k];
    n.drawn = drawn;
    painted.add(n);
    if (n.fitText && n.inner) fitDirty.add(n);
  }
  // In a task of its own: fitting lays the page out.
  if (fitDirty.size) setTimeout(() => guard(fitSoon), 0);
}
// After the page script's first run, itself a long task on a slow phone;
// long before the engine's first frame.
nextTask(adoptPainted);

// An engine op without what the painted element already shows.
function undrawn(n, op) {
  const drawn = n.drawn;
  n.drawn = null;
  const rest = {};
  for (const k of Object.keys(op)) {
    const v = op[k];
    if (!(k in drawn) || (typeof v === 'object' ? JSON.stringify(v) !== JSON.stringify(drawn[k]) : v !== drawn[k])) rest[k] = v;
  }
  return rest;
}

function endPainted() {
  for (const n of painted) {
    nodes.delete(n.id);
    fitForget(n);
    n.el.remove();
  }
  painted.clear();
  for (const n of nodes.values()) n.drawn = null;
}

// ---- add, del and order ----

function opAdd(op) {
  const parent = op.parent ? nodes.get(op.parent) : null;
  const n = nodes.get(op.id) || makeNode(op.id);
  const host = parent ? parent.el : stage;
  if (painted.delete(n) && n.el.parentNode === host && n.el.dataset.object === op.name) return;
  n.el.dataset.object = op.name;
  host.appendChild(n.el);
}

function opDel(op) {
  const n = nodes.get(op.id);
  if (!n) return;
  for (const d of n.el.querySelectorAll('.o')) {
    nodes.delete(d._clinko.id);
    fitForget(d._clinko);
  }
  nodes.delete(op.id);
  fitForget(n);
  n.el.remove();
}

// Children of an object come after its own picture and text layers.
function opOrder(op) {
  const host = op.id === 0 ? stage : nodes.get(op.id) && nodes.get(op.id).el;
  if (!host) return;
  let cursor = host.firstChild;
  while (cursor && !cursor._clinko) cursor = cursor.nextSibling;
  for (const id of op.kids) {
    const k = nodes.get(id);
    if (!k || k.el.parentNode !== host) continue;
    if (k.el === cursor) cursor = cursor.nextSibling;
    else host.insertBefore(k.el, cursor);
  }
}

// ---- set, and the turning pictures ----

// Each layer of a node is drawn again when a property of its own changes.
const {picture: PICTURE_PROPS, text: TEXT_PROPS, aria: ARIA_PROPS} = RENDER_PROPS;

// A turning picture (the bottle) is drawn at the display's rate: between
// two engine frames its rotation moves on by its angular velocity.
const spinning = new Set();
function applyTransform(n, rot) {
  // The engine's positive angles turn counter-clockwise.
  const t = (rot ? `rotate(${-rot}deg) ` : '') + (n.sx !== 1 || n.sy !== 1 ? `scale(${n.sx},${n.sy})` : '');
  n.el.style.transform = t.trim();
}
// Whether anything still turns.
export function drawSpinning(now) {
  if (!spinning.size) return false;
  for (const n of spinning) {
    if (!n.el.isConnected) {
      spinning.delete(n);
      continue;
    }
    const dt = Math.min(Math.max(now - n.rotAt, 0), 100) / 1000;
    applyTransform(n, n.rot + n.av * dt);
  }
  return spinning.size > 0;
}

function opSet(op0) {
  const n = nodes.get(op0.id);
  if (!n) return;
  const op = n.drawn ? undrawn(n, op0) : op0;
  const s = n.el.style;
  if ('x' in op) s.left = op.x + 'px';
  if ('y' in op) s.top = op.y + 'px';
  if ('w' in op) s.width = op.w + 'px';
  if ('h' in op) s.height = op.h + 'px';
  if ('px' in op || 'py' in op) {
    if ('px' in op) n.px = op.px;
    if ('py' in op) n.py = op.py;
    s.transformOrigin = `${n.px * 100}% ${n.py * 100}%`;
  }
  if ('rot' in op || 'sx' in op || 'sy' in op || 'av' in op) {
    if ('rot' in op) n.rot = op.rot;
    if ('sx' in op) n.sx = op.sx;
    if ('sy' in op) n.sy = op.sy;
    if ('av' in op) n.av = op.av;
    n.rotAt = performance.now();
    if (n.av) spinning.add(n);
    else spinning.delete(n);
    applyTransform(n, n.rot);
  }
  if ('alpha' in op) {
    s.opacity = op.alpha < 1 ? String(op.alpha) : '';
    // Nothing under a fully transparent group shows: keep it out of the
    // tab order and of what screen readers read.
    s.visibility = op.alpha <= 0 ? 'hidden' : '';
    const gone = op.alpha <= 0;
    if (n.el.classList.contains('gone') !== gone) {
      n.el.classList.toggle('gone', gone);
      if (!gone) fitShown(n.el);
      groupShown(n.el, !gone);
    }
  }
  if ('clip' in op) s.overflow = op.clip ? 'hidden' : '';
  let picture = false;
  for (const k of PICTURE_PROPS) if (k in op) { n[k] = op[k]; picture = true; }
  if (picture) drawPicture(n);
  let text = false;
  for (const k of TEXT_PROPS) if (k in op) { n[k] = op[k]; text = true; }
  if (text) drawText(n, op);
  if ('w' in op || 'h' in op) if (n.fitText) fitDirty.add(n);
  let aria = false;
  for (const k of ARIA_PROPS) if (k in op) { n[k] = op[k]; aria = true; }
  if (aria) drawAria(n);
  if ('name' in op) n.el.dataset.object = op.name;
  if (text && 'spans' in op && n.el.dataset.object === CARD_TEXT) showNewCard(n);
}

// ---- a new card ----

// A new card comes in with a short slide, so that two cards of the same
// colour in a row still read as a change; where the player asked for less
// motion, a plain cross-fade. Only the card's text: other live texts (the
// stop card's badge) just show.
const CARD_TEXT = 'CardText';
export const lessMotion = typeof window.matchMedia === 'function'
  ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
function showNewCard(n) {
  if (!n.txt || typeof n.txt.animate !== 'function' || n.el.closest('.gone')) return;
  const frames = lessMotion && lessMotion.matches
    ? [{opacity: 0}, {opacity: 1}]
    : [{opacity: 0, transform: 'translateX(12%)'}, {opacity: 1, transform: 'none'}];
  n.txt.animate(frames, {duration: 150, easing: 'ease-out'});
}

// ---- batches of ops ----

function applyOps(text) {
  const ops = JSON.parse(text);
  for (const op of ops) {
    switch (op.op) {
      case 'add': opAdd(op); break;
      case 'del': opDel(op); break;
      case 'order': opOrder(op); break;
      case 'set': opSet(op); break;
    }
  }
  if (paintedFrames && --paintedFrames === 0) endPainted();
  if (fitDirty.size) fitSoon();
  settleFocus();
}

// A large batch of ops (the first screens) is applied in a task of its
// own, after the frame that made it, so that the engine's frame and the
// page's work on it are two short tasks rather than one long one. Later
// batches wait behind it, in order.
const LARGE_OPS = 6000;  // characters of JSON
const queuedOps = [];
export function present(text) {
  if (!queuedOps.length && text.length < LARGE_OPS) {
    applyOps(text);
    return;
  }
  queuedOps.push(text);
  if (queuedOps.length === 1) nextTask(() => guard(() => {
    while (queuedOps.length) applyOps(queuedOps.shift());
  }));
}
