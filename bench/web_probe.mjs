// The probe: what runs in a measured page before its own scripts, the same
// for the app and the limit (an init script; it reports through
// window.__perf).

// ---- what runs in the page before its own scripts ----

// The same for the app and the limit: long tasks; animation-frame callbacks
// as they run; the launch alert's OK painted; after a tap on the first deck,
// the first card's text painted; after any tap, a change of the card's text
// painted. For the app it also wraps the module's frame entry point and the
// page's present() to time them, and keeps the size of the module's memory.
// "Painted" is the task after the frame that drew the change.
export function probe({app, notCards = []}) {
  const P = window.__perf = {longtasks: [], frames: [], record: false, ready: null, shown: null,
    tap: null, deckTaps: 0, card: null, cardShown: null, heapInitial: null, heap: null, at: {},
    ownTask: 0, csp: [], raf: 0, frameCalls: 0, rafLast: 0, lastUp: null, lastUpAt: null, lastUpOn: '', tapping: '', recordNext: false, nextCard: []};
  const mark = (what) => {
    if (!(what in P.at)) P.at[what] = performance.now();
  };
  // The task that runs this script is the bench's, not the page's: under
  // the slowdown, setting up the observer alone can take over 50 ms.
  const own = [performance.now(), Infinity];
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) {
        if (e.startTime <= own[1] && e.startTime + e.duration >= own[0]) P.ownTask = e.duration;
        else P.longtasks.push([e.startTime, e.duration]);
      }
    }).observe({type: 'longtask', buffered: true});
  } catch (e) {
    // no long task timing here
  }

  // A style or script the page's policy refused: the page would not look
  // or work as it should, so the run does not count.
  addEventListener('securitypolicyviolation', (e) => P.csp.push(`${e.violatedDirective} ${e.blockedURI}`));

  const raf = window.requestAnimationFrame.bind(window);
  let inCallback = false;
  window.requestAnimationFrame = (cb) => raf((t) => {
    P.raf++;
    P.rafLast = performance.now();
    inCallback = true;
    try {
      cb(t);
    } finally {
      // After the observer's callback for this callback's changes, which
      // was queued first.
      queueMicrotask(() => {
        inCallback = false;
      });
    }
  });
  // A change made in a frame's callback is painted by that frame; any other
  // by the next one. atFrame, if given, is told when that frame's callbacks run.
  const whenPainted = (fn, atFrame) => {
    const painted = () => {
      if (atFrame) atFrame(performance.now());
      setTimeout(() => fn(performance.now()), 0);
    };
    if (inCallback) painted();
    else raf(painted);
  };

  const find = (name) => document.querySelector(`[data-object="${name}"]`);
  // Scene objects leave the hit test to the engine (the event's target is
  // the stage): a tap is on the deck when it lands inside its box.
  const inside = (e, name) => {
    const el = find(name);
    const r = el && el.getBoundingClientRect();
    return !!r && e.clientX >= r.left && e.clientX <= r.right && e.clientY >= r.top && e.clientY <= r.bottom;
  };
  addEventListener('pointerup', (e) => {
    P.lastUp = e.timeStamp;
    P.lastUpAt = performance.now();  // its first listener: when the page got it
    P.lastUpOn = P.tapping || '';
    if (P.card === null && inside(e, 'Category1Button')) {
      P.tap = e.timeStamp;
      P.deckTaps++;
    }
  }, true);

  // The first usable paint: the launch alert's OK opaque (its opacity and
  // its ancestors' at least 0.99), in view and the topmost thing at its
  // centre, so that a finger's tap lands on it; looked for in every frame
  // until then (an alert may fade in without any change to the document),
  // and counted from the task after that frame, once it is painted.
  let cardText = null;
  const usable = (ok) => {
    if (!ok || !ok.getClientRects().length) return false;
    let a = 1;
    for (let e = ok; e; e = e.parentElement) {
      const s = getComputedStyle(e);
      if (s.visibility === 'hidden' || s.display === 'none') return false;
      a *= parseFloat(s.opacity);
    }
    const r = ok.getBoundingClientRect(), x = r.left + r.width / 2, y = r.top + r.height / 2;
    if (a < 0.99 || x < 0 || y < 0 || x > innerWidth || y > innerHeight) return false;
    const hit = document.elementFromPoint(x, y);
    return !!hit && (hit === ok || ok.contains(hit));
  };
  const lookForReady = () => {
    if (P.ready !== null) return;
    if (usable(document.querySelector('[role="dialog"] button'))) {
      P.ready = performance.now();
      setTimeout(() => {
        P.shown = performance.now();
      }, 0);
    } else {
      raf(lookForReady);
    }
  };
  raf(lookForReady);
  const look = () => {
    const c = find('CardText'), title = find('CardTitle');
    const text = c ? c.textContent : '';
    if (text === cardText) return;
    // A text that says the deck is on its way is not a card.
    const waiting = notCards.includes(text.trim()) || (title && notCards.includes(title.textContent.trim()));
    if (P.card === null && P.tap !== null && text !== '' && !waiting) {
      P.cardText = text;
      P.card = performance.now();
      whenPainted((t) => {
        P.cardShown = t;
      });
    } else if (P.recordNext && text !== '') {
      // Where the time goes: the page gets the pointerup, its handler has
      // changed the text (the observer runs once it returns), the display's
      // next frame, and its paint.
      const entry = {on: P.lastUpOn, tap: P.lastUp, got: P.lastUpAt, changed: performance.now(), frame: null, painted: null};
      P.nextCard.push(entry);
      whenPainted((t) => {
        entry.painted = t;
      }, (t) => {
        entry.frame = t;
      });
    }
    cardText = text;
  };
  new MutationObserver(look).observe(document, {childList: true, subtree: true, characterData: true});
  own[1] = performance.now();

  if (!app) return;

  let create;
  Object.defineProperty(window, 'createClinko', {
    configurable: true,
    get: () => create && ((m) => create(instrument(m))),
    set: (f) => {
      create = f;
    },
  });

  function instrument(m) {
    mark('scripts');
    let heap;
    // The runtime copies the module's properties back and forth while it
    // starts: only real values count.
    Object.defineProperty(m, 'HEAPU8', {configurable: true, enumerable: true, get: () => heap, set: (v) => {
      if (!v) return;
      mark('instantiated');
      heap = v;
      if (P.heapInitial === null) P.heapInitial = v.length;
      P.heap = v.length;
    }});
    // Only what the page has is wrapped: a build without it still runs, and
    // the figures that needed it are missing.
    const bridge = m.bridge || {};
    const started = bridge.started;
    if (typeof started === 'function') {
      bridge.started = (...a) => {
        mark('main');
        return started(...a);
      };
    }
    const present = bridge.present;
    let presentMs = 0;
    if (typeof present === 'function') {
      bridge.present = (...a) => {
        const t0 = performance.now();
        try {
          return present(...a);
        } finally {
          presentMs += performance.now() - t0;
        }
      };
    }
    let raw, bottleTurn = '';
    const frame = (...a) => {
      presentMs = 0;
      const t0 = performance.now();
      try {
        return raw(...a);
      } finally {
        const t1 = performance.now();
        P.frameCalls++;
        mark('frame');
        if (P.record) {
          const b = find('Bottle');
          const turn = b ? b.style.transform : '';
          P.frames.push([t1 - t0, presentMs, turn !== bottleTurn ? 1 : 0]);
          bottleTurn = turn;
        }
      }
    };
    Object.defineProperty(m, '_clk_frame', {configurable: true, enumerable: true, get: () => frame, set: (f) => {
      if (f && f !== frame) raw = f;
    }});
    return m;
  }
}
