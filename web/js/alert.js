// The engine's alerts as modal dialogs, one at a time and in order: built
// in a task after the frame that asked, the stage inert from the moment of
// asking, the OK button holding the focus, and the focus given back to the
// control that had it.

import {TEXT, stage} from './core.js';
import {isKeyboard} from './device.js';
import {wake} from './frames.js';

const alerts = [];
let alertShown = false, alertCount = 0;
let alertQueued = false;

// Whether an alert shows or waits to: other prompts wait for it.
export function alertOpen() {
  return alertShown || alertQueued || alerts.length > 0;
}

// The launch alert of the first screen that index.html paints, before the
// engine runs (tools/snapshot.mjs): the engine's first alert takes it over
// when it is the same one. Its OK may have been tapped already (the page's
// inline script then hid it): that answers it.
let painted = document.querySelector('.alert-backdrop[data-snapshot]');
if (painted) setTimeout(() => {
  const ok = painted && !painted.hidden && painted.querySelector('button');
  if (ok && !document.activeElement?.closest('.alert')) ok.focus({preventScroll: true});
}, 0);
function paintedAlert(title, message) {
  const b = painted;
  painted = null;
  if (!b) return null;
  b.removeAttribute('data-snapshot');
  const h = b.querySelector('h2'), p = b.querySelector('p');
  if ((h ? h.textContent : '') === title && p && p.textContent === message) return b;
  b.remove();
  return null;
}

export function showAlert(title, message) {
  const b = paintedAlert(title, message);
  if (b && b.hidden) {
    b.remove();
    stage.inert = false;
    return;
  }
  alerts.push([title, message, b]);
  stage.inert = true;
  if (alertShown || alertQueued) return;
  if (b) {
    nextAlert();  // on screen already
    return;
  }
  alertQueued = true;
  setTimeout(() => {
    alertQueued = false;
    if (!alertShown) nextAlert();
  }, 0);
}

// The dialog's elements, without their handlers (the build's snapshot of
// the first screen makes the launch alert with it too).
export function alertDialog(id, title, message) {
  const backdrop = document.createElement('div');
  backdrop.className = 'alert-backdrop';
  const box = document.createElement('div');
  box.className = 'alert';
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-modal', 'true');
  if (title) {
    const h = document.createElement('h2');
    h.id = id + '-title';
    h.textContent = title;
    box.appendChild(h);
    box.setAttribute('aria-labelledby', h.id);
  }
  const p = document.createElement('p');
  p.id = id + '-message';
  p.textContent = message;
  box.appendChild(p);
  // A dialog without a title is named by its message.
  box.setAttribute(title ? 'aria-describedby' : 'aria-labelledby', p.id);
  const ok = document.createElement('button');
  ok.type = 'button';
  ok.textContent = TEXT.ok;
  box.appendChild(ok);
  backdrop.appendChild(box);
  return backdrop;
}

function nextAlert() {
  const next = alerts.shift();
  if (!next) return;
  alertShown = true;
  const [title, message, painted] = next;
  const active = document.activeElement;
  const returnTo = active && !isKeyboard(active) && active !== document.body ? active : null;
  const backdrop = painted || alertDialog('alert' + ++alertCount, title, message);
  const box = backdrop.firstChild;
  const ok = box.lastChild;
  const close = () => {
    backdrop.remove();
    stage.inert = false;
    alertShown = false;
    if (returnTo && returnTo.isConnected) returnTo.focus({preventScroll: true});
    nextAlert();
    wake();  // the engine asks whether an alert is open
  };
  ok.addEventListener('click', close);
  box.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      close();
    } else if (e.key === 'Tab') {
      e.preventDefault();  // the one control keeps the focus
    }
  });
  stage.inert = true;
  if (painted) return;
  document.body.appendChild(backdrop);
  // Without scrolling it into view, focusing does not lay the page out
  // before the frame does.
  ok.focus({preventScroll: true});
}
