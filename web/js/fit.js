// Fitting labels to their boxes: the labels whose text or box changed wait
// in `fitDirty`, those under a fully transparent group in `fitLater` until
// it shows; a few are fitted in the frame, many in a task of their own, all
// of them together in a handful of layouts.

export const fitDirty = new Set();
// Labels under a fully transparent group wait to be fitted until it shows:
// such a group is not laid out at all (content-visibility), which keeps the
// first frame's work to the screen in view.
export const fitLater = new Set();

// Shrinks a label's font until its text fits the box: the largest of the
// sizes 100%, 95%, ... 40% of its own that fits, or 40%. The sizes are
// tried by halving the range, every label at the same time, so that a
// frame costs at most five layouts whatever the number of labels. A label
// whose style sets --fit-floor (a player's name, which then ends in an
// ellipsis) stops shrinking there.
const FIT_STEPS = 12;  // 40% is step 12, taken when nothing larger fits
const fitSize = (step) => Math.max(0.4, 1 - 0.05 * step);
function lastStep(n) {
  if (n.fitSteps === undefined) {
    const floor = parseFloat(getComputedStyle(n.inner).getPropertyValue('--fit-floor'));
    n.fitSteps = floor > 0.4 && floor <= 1 ? Math.round((1 - floor) / 0.05) : FIT_STEPS;
  }
  return n.fitSteps;
}
function fitLabels() {
  let left = [];
  for (const n of fitDirty) {
    if (!n.inner) continue;
    n.txt.classList.remove('fitting');
    if (n.fitText && n.el.closest('.gone')) {
      fitLater.add(n);
      continue;
    }
    n.inner.style.fontSize = n.fs + 'px';
    if (n.fitText) left.push({n, bad: -1, good: lastStep(n), at: 0});
  }
  fitDirty.clear();
  const overflows = ({n}) => n.inner.scrollHeight > n.txt.clientHeight + 0.5 || n.inner.scrollWidth > n.inner.clientWidth + 0.5;
  const settle = (f, step) => {
    f.at = step;
    f.n.inner.style.fontSize = f.n.fs * fitSize(step) + 'px';
  };
  while (left.length) {
    // Measured all together, then all set to their next try.
    const over = left.map(overflows);
    left = left.filter((f, i) => {
      if (over[i]) f.bad = f.at;
      else f.good = f.at;
      if (f.good - f.bad > 1) return true;
      if (f.at !== f.good) settle(f, f.good);
      return false;
    });
    for (const f of left) settle(f, (f.bad + f.good) >> 1);
  }
}

// A few labels (a card's text changing) are fitted in the frame. Many at
// once (the first screen, a panel that shows) cost the first layout of
// all they hold: that waits for a task of its own, after this frame, with
// the labels hidden until they fit.
const FIT_IN_FRAME = 4;
let fitQueued = false;
export function fitSoon() {
  if (fitDirty.size <= FIT_IN_FRAME && !fitQueued) {
    fitLabels();
    return;
  }
  for (const n of fitDirty) if (n.txt) n.txt.classList.add('fitting');
  if (fitQueued) return;
  fitQueued = true;
  setTimeout(() => {
    fitQueued = false;
    fitLabels();
  }, 0);
}

// A group that was fully transparent shows: the labels under it that waited
// are fitted with the next batch.
export function fitShown(group) {
  for (const d of fitLater) {
    if (group.contains(d.el)) {
      fitLater.delete(d);
      fitDirty.add(d);
    }
  }
}

// A label leaves the page.
export function fitForget(n) {
  fitDirty.delete(n);
  fitLater.delete(n);
}
