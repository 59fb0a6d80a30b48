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

export function showAlert(title, message) {
  alerts.push([title, message]);
  stage.inert = true;
  if (alertShown || alertQueued) return;
  alertQueued = true;
  setTimeout(() => {
    alertQueued = false;
    if (!alertShown) nextAlert();
  }, 0);
}

function nextAlert() {
  const next = alerts.shift();
  if (!next) return;
  alertShown = true;
  const [title, message] = next;
  const id = 'alert' + ++alertCount;
  const active = document.activeElement;
  const returnTo = active && !isKeyboard(active) && active !== document.body ? active : null;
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
  document.body.appendChild(backdrop);
  // Without scrolling it into view, focusing does not lay the page out
  // before the frame does.
  ok.focus({preventScroll: true});
}
