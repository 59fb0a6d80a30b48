// The keyboard's and screen reader's place when panels come and go: a
// panel that opens (a group with controls that turns from hidden to shown)
// takes the focus, on its first control; when it closes, the focus goes
// back where it was. Typing into the keyboard field and an open alert
// keep the focus they have.

const opened = [];
const closed = [];
const back = [];  // [panel, element focused before it opened], latest last

const isPanel = (el) => !el.hasAttribute('tabindex') && el.querySelector('.o[tabindex="0"]');
const shows = (el) => el.isConnected && typeof el.closest === 'function' && !el.closest('.gone');
const busy = () => document.activeElement?.id === 'keyboard' || document.querySelector('.alert');

export function groupShown(el, shown) {
  (shown ? opened : closed).push(el);
}

// After a batch of ops: the panels that opened or closed in it.
export function settleFocus() {
  for (const el of closed.splice(0)) {
    const i = back.findIndex(([p]) => p === el);
    if (i < 0) continue;
    const [[, before]] = back.splice(i, 1);
    if (!busy() && before && shows(before) && (!document.activeElement || el.contains(document.activeElement) ||
        document.activeElement === document.body)) before.focus();
  }
  const panels = opened.splice(0).filter((el) => shows(el) && isPanel(el));
  if (!panels.length || busy()) return;
  const panel = panels[panels.length - 1];
  const first = [...panel.querySelectorAll('.o[tabindex="0"]')].find(shows);
  if (!first || panel.contains(document.activeElement)) return;
  back.push([panel, document.activeElement]);
  first.focus({preventScroll: true});
}
