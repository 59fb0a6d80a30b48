// While the on-screen keyboard is up, the roster row being typed into is
// lifted above it: the visual viewport tells how much of the page the
// keyboard leaves in view, and the stage moves up by no more than needed.

import {isKeyboard} from './device.js';
import {lifted, setLift} from './stage.js';

const MARGIN = 12;  // CSS pixels between the row and the keyboard
// The row whose edit mark shows (the roster marks the row being typed into).
const TYPED_ROW = '.o[data-object="Row"]:has(> .o[data-object="EditMark"]:not(.gone))';

function update() {
  const vv = window.visualViewport;
  const row = vv && isKeyboard(document.activeElement) ? document.querySelector(TYPED_ROW) : null;
  let want = 0;
  if (row) {
    // Where the row would be without the lift.
    const r = row.getBoundingClientRect();
    const top = r.top + lifted(), bottom = r.bottom + lifted();
    want = Math.max(0, bottom + MARGIN - (vv.offsetTop + vv.height));
    want = Math.min(want, Math.max(0, top - vv.offsetTop - MARGIN));  // its top stays in view
  }
  setLift(Math.round(want));
}

// The row shows its mark a frame after the keyboard opens, and a new row
// scrolls into the list's view a moment later: looked at again then.
function soon() {
  update();
  for (const ms of [60, 200, 450]) setTimeout(update, ms);
}

if (window.visualViewport) {
  window.visualViewport.addEventListener('resize', update);
  window.visualViewport.addEventListener('scroll', update);
}
document.addEventListener('focusin', soon);
document.addEventListener('focusout', soon);
