// One history entry per screen (start, categories, game), so that the
// browser's Back goes to the previous screen and, in a game, asks before
// leaving it; from the start screen it leaves the page. Each entry holds its
// depth; the page keeps the entries up to the screen shown and moves back to
// it after a Forward, so that the entry and the screen always agree.

import {app, guard} from './core.js';

const DEPTH = {start: 0, categories: 1, game: 2};
let shown = 0;        // depth of the screen the game shows
let at = 0;           // depth of the current entry
let heading = false;  // a history.go of the page's own is under way

const entry = (i) => ({clinko: 1, i});
const depthOf = (st) => (st && st.clinko === 1 && Number.isInteger(st.i) ? st.i : 0);

try {
  if (history.state && history.state.clinko === 1) at = depthOf(history.state);
  else history.replaceState(entry(0), '');
} catch (e) {
  // no history: Back leaves, as it always did
}

function follow() {
  if (heading) return;
  try {
    if (shown > at) {
      for (let i = at + 1; i <= shown; i++) history.pushState(entry(i), '');
      at = shown;
    } else if (shown < at) {
      heading = true;
      history.go(shown - at);
    }
  } catch (e) {
    heading = false;
  }
}

export function screenShown(name) {
  shown = name in DEPTH ? DEPTH[name] : 0;
  follow();
}

export function historyAt() {
  return at;
}

window.addEventListener('popstate', (e) => {
  const i = depthOf(e.state);
  const back = i < at;
  at = i;
  if (heading) heading = false;
  else if (back && app.running) guard(() => app.M._clk_back());
  // A Forward, or a Back the game answered by staying (the question before
  // leaving): the entries follow the screen again.
  follow();
});
