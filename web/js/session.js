// The tab's session record in sessionStorage: a reload and a tab the browser
// discarded find it again, a new tab does not, and it goes with the tab. It
// is tagged with the build (the wasm file's hashed name), so that another
// build's record is never read. Storage that is refused or full only means
// that a reload starts afresh.

import {wasmUrl} from './start.js';

const SESSION_KEY = 'clinko.session';
let warned = false;

export function sessionLoad() {
  let text = null;
  try {
    text = window.sessionStorage.getItem(SESSION_KEY);
  } catch (e) {
    return null;
  }
  if (text === null) return null;
  const nl = text.indexOf('\n');
  if (nl < 0 || text.slice(0, nl) !== wasmUrl()) {
    console.log('Clinko: the session record is from another build; starting afresh');
    return null;
  }
  return text.slice(nl + 1);
}

export function sessionSave(text) {
  try {
    window.sessionStorage.setItem(SESSION_KEY, wasmUrl() + '\n' + text);
  } catch (e) {
    if (!warned) console.log('Clinko: this tab cannot keep the game for a reload');
    warned = true;
  }
}
