// A node's layers in the DOM: its picture (a background colour, or an SVG
// sprite tinted by that colour), its text (spans of their own sizes, set
// only through textContent) and what assistive technology reads of it (role,
// focus, label). Each is redrawn from the node's stored values when an op
// changes one of them.

import {PLAIN_NAME} from './core.js';
import {fitDirty} from './fit.js';

function parseRgba(css) {
  const m = /^rgba\((\d+),(\d+),(\d+),([\d.]+)\)$/.exec(css || '');
  return m ? [+m[1], +m[2], +m[3], +m[4]] : null;
}

export function drawPicture(n) {
  const s = n.el.style;
  s.borderRadius = n.radius ? n.radius + 'px' : '';
  if (!n.sprite || !PLAIN_NAME.test(n.sprite)) {
    if (n.pic) {
      n.pic.remove();
      n.pic = null;
    }
    s.backgroundColor = n.bg || '';
    return;
  }
  s.backgroundColor = '';
  if (!n.pic) {
    n.pic = document.createElement('div');
    n.el.insertBefore(n.pic, n.el.firstChild);
  }
  // The picture itself is in the page's style, as --pic of its class (the
  // build writes one rule per picture): no request for it.
  n.pic.className = 'pic p-' + n.sprite;
  const p = n.pic.style;
  const size = n.fit === 'cover' ? 'cover' : n.fit === 'stretch' ? '100% 100%' : 'contain';
  p.backgroundSize = size;
  p.borderRadius = s.borderRadius;
  // With a picture, the colour tints it: the picture's shape filled with
  // the picture times the colour, faded by the colour's alpha.
  const tint = parseRgba(n.bg);
  const coloured = tint && (tint[0] < 255 || tint[1] < 255 || tint[2] < 255);
  p.opacity = tint && tint[3] < 1 ? String(tint[3]) : '';
  p.backgroundColor = coloured ? `rgb(${tint[0]},${tint[1]},${tint[2]})` : '';
  p.backgroundBlendMode = coloured ? 'multiply' : '';
  for (const prefix of ['', '-webkit-']) {
    p.setProperty(prefix + 'mask-image', coloured ? 'var(--pic)' : '');
    p.setProperty(prefix + 'mask-size', coloured ? size : '');
  }
}

export function drawText(n, op) {
  if (!n.hasText) {
    if (n.txt) {
      n.txt.remove();
      n.txt = n.inner = null;
    }
    fitDirty.delete(n);
    return;
  }
  let fresh = false;
  if (!n.txt) {
    fresh = true;
    n.txt = document.createElement('div');
    n.txt.className = 'txt';
    n.inner = document.createElement('div');
    n.txt.appendChild(n.inner);
    n.el.insertBefore(n.txt, n.pic ? n.pic.nextSibling : n.el.firstChild);
  }
  const s = n.inner.style;
  if (fresh || 'spans' in op || 'fs' in op) {
    // textContent only: what players type is never read as markup.
    const parts = [];
    for (const [t, size] of n.spans) {
      const span = document.createElement('span');
      span.textContent = t;
      if (size > 0) span.style.fontSize = n.fs > 0 ? size / n.fs + 'em' : size + 'px';
      parts.push(span);
    }
    n.inner.replaceChildren(...parts);
    s.fontSize = n.fs + 'px';
  }
  // A new text layer takes every stored value; an old one only the changes.
  if (fresh || 'color' in op) s.color = n.color || '';
  if (fresh || 'align' in op) s.textAlign = n.align === 'left' || n.align === 'right' ? n.align : 'center';
  if (fresh || 'valign' in op) {
    n.txt.style.justifyContent = n.valign === 'top' ? 'flex-start' : n.valign === 'bottom' ? 'flex-end' : 'center';
  }
  if (fresh || 'bold' in op) s.fontWeight = n.bold ? '700' : '';
  // Only what changes the text's size fits it again: a new colour or
  // alignment keeps the size it was fitted to.
  const resized = fresh || 'spans' in op || 'fs' in op || 'bold' in op || 'fitText' in op;
  if ((n.fitText || 'fitText' in op) && resized) fitDirty.add(n);
}

export function drawAria(n) {
  const el = n.el;
  const role = n.control === 'button' ? 'button' : n.control === 'input' ? 'textbox' : n.role;
  if (role && /^[a-z]+$/.test(role)) el.setAttribute('role', role);
  else el.removeAttribute('role');
  if (!n.control && n.role === 'status') el.setAttribute('aria-live', 'polite');
  else el.removeAttribute('aria-live');
  if (n.control) el.tabIndex = 0;
  else el.removeAttribute('tabindex');
  if (n.label) el.setAttribute('aria-label', n.label);
  else el.removeAttribute('aria-label');
  if (n.control && n.disabled) el.setAttribute('aria-disabled', 'true');
  else el.removeAttribute('aria-disabled');
}
