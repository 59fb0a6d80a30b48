// What the engine asks of the device beyond the screen: the on-screen
// keyboard (one text field the engine reads once a frame), keeping the
// screen on, vibration, opening an address, the device's description, and
// the engine's log, written to the console when the page is idle.

import {TEXT, app, fail, stage} from './core.js';
import {frameCount, wake} from './frames.js';

// ---- the on-screen keyboard ----

const keyboard = document.createElement('input');
keyboard.id = 'keyboard';
keyboard.type = 'text';
keyboard.autocomplete = 'off';
keyboard.setAttribute('autocapitalize', 'sentences');
keyboard.setAttribute('enterkeyhint', 'done');
keyboard.setAttribute('aria-label', TEXT.entry);
// Out of the Tab order: the control being edited focuses it; it is never a
// stop of its own.
keyboard.tabIndex = -1;
// Enter goes to the engine first, inside the key's event so that it may open
// the keyboard again at once (the roster's next row); one it does not take
// closes the field, as Escape does.
function enterTaken() {
  if (!app.running) return false;
  try {
    return app.M._clk_enter() !== 0;
  } catch (e) {
    fail(e);
    return false;
  }
}
keyboard.addEventListener('keydown', (e) => {
  if (e.key !== 'Enter' && e.key !== 'Escape') return;
  e.preventDefault();
  if (e.key === 'Enter' && (e.repeat || enterTaken())) return;
  keyboard.blur();
});
// The engine reads the field once a frame: once the field has lost the
// focus it still counts as open for the next engine frame, so that what
// was typed just before Enter reaches the engine.
let keyboardClosedAt = -2;
keyboard.addEventListener('blur', () => {
  keyboardClosedAt = frameCount();
  wake();
});
// What was typed is painted at once, not at the next tick.
keyboard.addEventListener('input', wake);
// In a landmark of its own, like everything else on the page.
const keyboardRegion = document.createElement('div');
keyboardRegion.setAttribute('role', 'region');
keyboardRegion.setAttribute('aria-label', TEXT.entry);
keyboardRegion.appendChild(keyboard);
document.body.appendChild(keyboardRegion);

export function isKeyboard(el) {
  return el === keyboard;
}

export function keyboardOpen(text) {
  keyboard.value = text;
  keyboard.focus({preventScroll: true});
  try {
    keyboard.setSelectionRange(text.length, text.length);
  } catch (e) {
    // some input types have no selection
  }
}

export function keyboardText() {
  return keyboard.value;
}

// Closes the field and focuses the control of the object named `next`.
export function keyboardClose(next) {
  keyboard.blur();
  const el = next ? stage.querySelector(`[data-object="${CSS.escape(next)}"]`) : null;
  if (el) el.focus({preventScroll: true});
}

export function keyboardSetText(text) {
  keyboard.value = text;
}

export function keyboardVisible() {
  return document.activeElement === keyboard || frameCount() <= keyboardClosedAt + 1;
}

// ---- keeping the screen on ----

let keepAwake = false, wakeLock = null, wakeLockPending = false;

// Asked again each time the page shows: the browser drops the lock when it hides.
export async function acquireWakeLock() {
  if (!keepAwake || wakeLock || wakeLockPending || !navigator.wakeLock || document.visibilityState !== 'visible') return;
  wakeLockPending = true;
  try {
    const lock = await navigator.wakeLock.request('screen');
    if (!keepAwake) {
      lock.release().catch(() => {});
    } else {
      wakeLock = lock;
      lock.addEventListener('release', () => {
        if (wakeLock === lock) wakeLock = null;
      });
    }
  } catch (e) {
    // refused (no permission, battery saver...): the screen may sleep
  } finally {
    wakeLockPending = false;
  }
}

export function setKeepAwake(on) {
  keepAwake = on;
  if (on) {
    acquireWakeLock();
  } else if (wakeLock) {
    wakeLock.release().catch(() => {});
    wakeLock = null;
  }
}

// ---- the device ----

export function deviceModel() {
  const ua = navigator.userAgent || '';
  // An iPad with a recent system says it is a Mac; only its touch screen tells.
  if (/iPad/.test(ua) || (/Macintosh/.test(ua) && navigator.maxTouchPoints > 1)) return 'iPad';
  if (/iPhone/.test(ua)) return 'iPhone';
  if (/iPod/.test(ua)) return 'iPod touch';
  const android = /Android[^;)]*;\s*([^;)]+?)(?:\s+Build\/[^;)]*)?\)/.exec(ua);
  if (android) return android[1] && android[1] !== 'K' ? 'Android ' + android[1] : 'Android';
  if (/Android/.test(ua)) return 'Android';
  if (/CrOS/.test(ua)) return 'Chromebook';
  if (/Macintosh/.test(ua)) return 'Mac';
  if (/Windows/.test(ua)) return 'Windows PC';
  if (/Linux/.test(ua)) return 'Linux PC';
  return 'Web browser';
}

export function online() {
  return navigator.onLine !== false;
}

export function openUrl(url) {
  let u;
  try {
    u = new URL(url, location.href);
  } catch (e) {
    return;
  }
  if (u.protocol !== 'https:' && u.protocol !== 'http:' && u.protocol !== 'mailto:') return;
  const open = () => window.open(u.href, '_blank', 'noopener');
  // A post to share goes to the system's share sheet where there is one,
  // with the same text; the web page to write it is the fallback.
  const text = u.pathname.endsWith('/intent/tweet') && u.searchParams.get('text');
  if (text && typeof navigator.share === 'function') {
    navigator.share({text}).catch((e) => {
      if (e && e.name !== 'AbortError') open();  // closed by the player: nothing more
    });
    return;
  }
  open();
}

// The app's own address: the page's folder, without its query.
export function appAddress() {
  return location.origin + location.pathname.replace(/[^/]*$/, '');
}

export function vibrate(ms) {
  if (typeof navigator.vibrate === 'function') {
    try {
      navigator.vibrate(ms);
    } catch (e) {
      // not allowed here
    }
  }
}

// The engine's log goes to the console when the page has nothing else to
// do, so that neither a busy frame nor the first screen waits on it; a
// line at least each time, and no more than the idle time allows (with
// the developer tools open, each line is costly).
const logLines = [];
const whenIdle = window.requestIdleCallback ? (fn) => requestIdleCallback(fn, {timeout: 1000}) : (fn) => setTimeout(fn, 0);
function printLog(idle) {
  do console.log(logLines.shift());
  while (logLines.length && (!idle || idle.timeRemaining() > 1));
  if (logLines.length) whenIdle(printLog);
}
export function log(line) {
  if (!logLines.length) whenIdle(printLog);
  logLines.push(line);
}
