// The page's side of Clinko: fetches the data, starts the WebAssembly module,
// draws the ops the engine presents, feeds it frames, pointer input and the
// page's size, and does what the engine asks of the device (keyboard,
// alerts, orientation, preferences...). The engine calls in through
// Module.bridge (platform/web/web_backend.cpp); the page calls the engine
// through the exported clk_* functions (web/main.cpp).
(function () {
  'use strict';

  const SHORT_SIDE = 360;  // the layout's shorter side, in canvas units
  const LONG_SIDE = 640;   // and its longer one
  const TABLET_SHORT_SIDE = 600;  // CSS pixels: from this size on, a touch screen is a tablet
  // The largest scale at which the canvas still holds the 360 × 640 layout:
  // a phone gets 360 units across, a squarer tablet a little more.
  function fitScale(w, h) {
    return Math.min(Math.min(w, h) / SHORT_SIDE, Math.max(w, h) / LONG_SIDE);
  }
  const PORTRAIT = 0, LEFT = 1, RIGHT = 2;  // as the engine's Orientation
  // Turning a phone counter-clockwise gives landscape-primary.
  const LOCK_TYPES = ['portrait-primary', 'landscape-primary', 'landscape-secondary'];
  const PREFS_KEY = 'clinko.prefs';
  const PLAIN_NAME = /^[A-Za-z0-9_-]{1,64}$/;

  const params = new URLSearchParams(location.search);
  const langParam = params.get('lang');
  const language = langParam === 'fr' || langParam === 'en' ? langParam : navigator.language || 'en';
  const french = language.split(/[-_]/)[0].toLowerCase() === 'fr';
  document.documentElement.lang = french ? 'fr' : 'en';

  const TEXT = french ? {
    loading: 'Chargement…',
    loadFailed: 'Clinko n’a pas pu se charger. Vérifiez votre connexion et rechargez la page.',
    crashed: 'Clinko s’est arrêté à cause d’une erreur. Rechargez la page.',
    ok: 'OK',
    entry: 'Saisie de texte',
  } : {
    loading: 'Loading…',
    loadFailed: 'Clinko could not load. Check your connection and reload.',
    crashed: 'Clinko stopped because of an error. Reload the page.',
    ok: 'OK',
    entry: 'Text entry',
  };

  const stage = document.getElementById('stage');
  const loading = document.getElementById('loading');
  loading.textContent = TEXT.loading;

  let M = null;          // the module; its clk_* functions once main has run
  let running = false;   // main loaded the scene and nothing has failed since
  let failed = false;

  function showFatal(message) {
    running = false;
    failed = true;
    loading.hidden = true;
    stage.hidden = true;
    let box = document.querySelector('.fatal');
    if (!box) {
      box = document.createElement('p');
      box.className = 'fatal';
      box.setAttribute('role', 'alert');
      document.body.appendChild(box);
    }
    box.textContent = message;
  }

  function fail(reason) {
    if (failed) return;
    console.error('Clinko:', reason);
    showFatal(running ? TEXT.crashed : TEXT.loadFailed);
  }

  // ---- data ----

  // Text resources by name ("translation", "Json_ENG"). What the first frame
  // needs comes in one preloaded start file, before main; the content file of
  // the player's language is fetched beside it and only read at a game's
  // start.
  const texts = new Map();
  const sceneParam = params.get('scene');
  const sceneName = sceneParam === null ? 'scene' : sceneParam;
  const contentName = french ? 'Json_FR' : 'Json_ENG';

  async function fetchOk(url) {
    const r = await fetch(url, {credentials: 'same-origin'});
    if (!r.ok) throw new Error(url + ': HTTP ' + r.status);
    return r;
  }

  // The data files of this build, as the page names them, so that nothing
  // asks for a file that is not there.
  function dataFiles() {
    const meta = document.querySelector('meta[name="clinko-data"]');
    const files = new Map();
    for (const f of ((meta && meta.content) || '').split(' ')) {
      const m = /^([A-Za-z0-9_-]+)\.(json|txt)$/.exec(f);
      if (m) files.set(m[1], f);
    }
    return files;
  }
  const files = dataFiles();

  async function fetchText(name) {
    texts.set(name, await (await fetchOk('data/' + files.get(name))).text());
  }

  let contentIn = null;  // the content file's fetch

  // Once the game runs and its cards are in, the engine reads them in a task
  // of its own, well before a player can reach a deck.
  function prepareContent() {
    if (!contentIn) return;
    contentIn.then(() => setTimeout(() => {
      if (running) guard(() => M._clk_prepare_content());
    }, 100), () => {});
  }

  function preload() {
    const link = document.getElementById('clinko-start');
    const start = (async () => {
      const all = await (await fetchOk((link && link.getAttribute('href')) || 'start.json')).json();
      for (const [name, text] of Object.entries(all)) {
        if (typeof text === 'string') texts.set(name, text);
      }
      // Another scene (tests, ?scene=) comes on its own.
      if (PLAIN_NAME.test(sceneName) && !texts.has(sceneName) && files.has(sceneName)) await fetchText(sceneName);
    })();
    if (files.has(contentName)) {
      contentIn = later(() => fetchText(contentName));
      contentIn.catch((e) => console.warn('Clinko:', e.message));
    }
    return start;
  }

  // A text asked for before its fetch came in: a synchronous request, which
  // only a game started in the first moments after opening ever needs.
  function loadText(name) {
    if (!texts.has(name) && name === contentName && files.has(name)) {
      try {
        const x = new XMLHttpRequest();
        x.open('GET', 'data/' + files.get(name), false);
        x.send();
        if (x.status === 200) texts.set(name, x.responseText);
      } catch (e) {
        // offline and not kept: the game reports that the cards could not be loaded
      }
    }
    return texts.has(name) ? texts.get(name) : null;
  }

  // ---- stage, scale and the rotated-stage fallback ----

  let requested = null;    // the orientation the engine asked for, or null
  // The landscape side asked for first since the menus: the side the players
  // hold the phone on. Asking for the other one, where the screen cannot be
  // locked, turns the stage around.
  let turnBase = null;
  const turned = () => requested !== null && requested !== PORTRAIT && turnBase !== null && requested !== turnBase;
  let lockState = 'none';  // none, pending, locked (the screen turns) or fallback (the page shapes the stage)
  // The stage's place in the viewport: its top-left corner (ox, oy) before
  // rotation, the scale, the rotation and the canvas size in units.
  const view = {vw: 0, vh: 0, ox: 0, oy: 0, scale: 1, rotation: 0, letterbox: false, cw: SHORT_SIDE, ch: SHORT_SIDE};
  let sent = null;         // canvas size last given to the engine
  const LONG_PER_SHORT = 16 / 9;  // a letterboxed stage's proportions

  // Only a device the player can turn makes a turned stage worth showing.
  function touchDevice() {
    if (navigator.maxTouchPoints > 0) return true;
    return typeof window.matchMedia === 'function' && window.matchMedia('(pointer: coarse)').matches;
  }

  // Whether the viewport shows the other shape than the one requested, and
  // the page, not the screen, has to make up for it.
  function wrongShape(vw, vh) {
    if (lockState !== 'fallback' || requested === null) return false;
    return requested === PORTRAIT ? vw > vh : vw < vh;
  }

  // Degrees the stage turns clockwise so that the requested side is up. A
  // landscape-left stage has its top at the viewport's right; right is the
  // opposite.
  function stageRotation() {
    if (requested === PORTRAIT) {
      const type = screen.orientation && screen.orientation.type;
      return type === 'landscape-secondary' ? 90 : -90;
    }
    return requested === LEFT ? 90 : -90;
  }

  // Where the stage goes. A touch device turns it so that the requested
  // side is up once the player turns the device; anywhere else the stage
  // keeps the requested shape, as large as fits, centred, with the page's
  // background around it.
  function placement(vw, vh) {
    if (!wrongShape(vw, vh)) {
      const scale = fitScale(vw, vh);
      const rotation = lockState === 'fallback' && turned() ? 180 : 0;
      return {ox: 0, oy: 0, scale, rotation, letterbox: false, cw: vw / scale, ch: vh / scale};
    }
    // A phone is turned by hand, so the stage turns with it; a tablet has
    // room to show the other shape upright, boxed like a desktop.
    if (touchDevice() && Math.min(vw, vh) < TABLET_SHORT_SIDE) {
      const scale = fitScale(vw, vh);
      return {ox: 0, oy: 0, scale, rotation: stageRotation(), letterbox: false, cw: vh / scale, ch: vw / scale};
    }
    // Portrait in a wide viewport: a column as tall as the viewport; landscape
    // in a tall one: a band as wide as it.
    const w = requested === PORTRAIT ? Math.min(vw, vh / LONG_PER_SHORT) : vw;
    const h = requested === PORTRAIT ? vh : Math.min(vh, vw / LONG_PER_SHORT);
    const scale = fitScale(w, h);
    return {ox: (vw - w) / 2, oy: (vh - h) / 2, scale, rotation: 0, letterbox: true, cw: w / scale, ch: h / scale};
  }

  function layout() {
    const vw = window.innerWidth, vh = window.innerHeight;
    if (!vw || !vh) return;
    const p = placement(vw, vh);
    const {ox, oy, scale, rotation, cw, ch} = p;
    if (vw !== view.vw || vh !== view.vh || ox !== view.ox || oy !== view.oy || scale !== view.scale ||
        rotation !== view.rotation) {
      Object.assign(view, {vw, vh}, p);
      const s = stage.style;
      // Layout lengths are multiples of 1/64 px: rounded down, the scaled
      // stage would stop short of the viewport's edge by a sliver.
      s.width = Math.ceil(cw * 64) / 64 + 'px';
      s.height = Math.ceil(ch * 64) / 64 + 'px';
      s.transform = rotation === 180 ? `translate(${vw}px,${vh}px) rotate(180deg) scale(${scale})`
                  : rotation === 90 ? `translate(${vw}px,0) rotate(90deg) scale(${scale})`
                  : rotation === -90 ? `translate(0,${vh}px) rotate(-90deg) scale(${scale})`
                  : ox || oy ? `translate(${ox}px,${oy}px) scale(${scale})`
                  : `scale(${scale})`;
    }
    if (running && (!sent || sent[0] !== cw || sent[1] !== ch)) {
      sent = [cw, ch];
      M._clk_resize(cw, ch);
    }
  }

  // Viewport pixels to canvas units.
  function toCanvas(clientX, clientY) {
    const {vw, vh, ox, oy, scale, rotation} = view;
    if (rotation === 180) return [(vw - clientX) / scale, (vh - clientY) / scale];
    if (rotation === 90) return [clientY / scale, (vw - clientX) / scale];
    if (rotation === -90) return [(vh - clientY) / scale, clientX / scale];
    return [(clientX - ox) / scale, (clientY - oy) / scale];
  }

  function requestOrientation(o) {
    if (o === PORTRAIT) turnBase = null;
    else if (turnBase === null) turnBase = o;
    requested = o;
    const so = screen.orientation;
    let pending = null;
    if (so && typeof so.lock === 'function') {
      try {
        pending = so.lock(LOCK_TYPES[o]);
      } catch (e) {
        pending = null;
      }
    }
    if (pending && typeof pending.then === 'function') {
      lockState = 'pending';
      pending.then(() => {
        if (requested === o) lockState = 'locked';
        layout();
      }, () => {
        if (requested === o) lockState = 'fallback';
        layout();
      });
    } else {
      lockState = 'fallback';
    }
    layout();
  }

  // What the player sees: while the page turns the stage, the requested side;
  // otherwise what the screen reports.
  function orientation() {
    if (requested !== null && (lockState === 'fallback' || lockState === 'pending')) return requested;
    if (window.innerHeight >= window.innerWidth) return PORTRAIT;
    const type = screen.orientation && screen.orientation.type;
    return type === 'landscape-secondary' ? RIGHT : LEFT;
  }

  window.addEventListener('resize', layout);
  if (screen.orientation && screen.orientation.addEventListener) screen.orientation.addEventListener('change', layout);

  // ---- drawing ----

  const nodes = new Map();  // object id → node
  const fitDirty = new Set();
  // Labels under a fully transparent group wait to be fitted until it shows:
  // such a group is not laid out at all (content-visibility), which keeps the
  // first frame's work to the screen in view.
  const fitLater = new Set();

  function makeNode(id) {
    const el = document.createElement('div');
    el.className = 'o';
    const n = {
      id, el, pic: null, txt: null, inner: null,
      px: 0.5, py: 0.5, rot: 0, sx: 1, sy: 1, av: 0, rotAt: 0,
      bg: '', sprite: '', fit: 'contain', radius: 0,
      hasText: false, spans: [], fs: 16, color: '', align: 'center', valign: 'middle', bold: false, fitText: false,
      role: '', control: '', label: '',
    };
    el._clinko = n;
    nodes.set(id, n);
    return n;
  }

  function opAdd(op) {
    const parent = op.parent ? nodes.get(op.parent) : null;
    const n = nodes.get(op.id) || makeNode(op.id);
    n.el.dataset.object = op.name;
    (parent ? parent.el : stage).appendChild(n.el);
  }

  function opDel(op) {
    const n = nodes.get(op.id);
    if (!n) return;
    for (const d of n.el.querySelectorAll('.o')) {
      nodes.delete(d._clinko.id);
      fitDirty.delete(d._clinko);
      fitLater.delete(d._clinko);
    }
    nodes.delete(op.id);
    fitDirty.delete(n);
    fitLater.delete(n);
    n.el.remove();
  }

  // Children of an object come after its own picture and text layers.
  function opOrder(op) {
    const host = op.id === 0 ? stage : nodes.get(op.id) && nodes.get(op.id).el;
    if (!host) return;
    let cursor = host.firstChild;
    while (cursor && !cursor._clinko) cursor = cursor.nextSibling;
    for (const id of op.kids) {
      const k = nodes.get(id);
      if (!k || k.el.parentNode !== host) continue;
      if (k.el === cursor) cursor = cursor.nextSibling;
      else host.insertBefore(k.el, cursor);
    }
  }

  const TEXT_PROPS = ['hasText', 'spans', 'fs', 'color', 'align', 'valign', 'bold', 'fitText'];
  const PICTURE_PROPS = ['bg', 'sprite', 'fit', 'radius'];

  // A turning picture (the bottle) is drawn at the display's rate: between
  // two engine frames its rotation moves on by its angular velocity.
  const spinning = new Set();
  function applyTransform(n, rot) {
    // The engine's positive angles turn counter-clockwise.
    const t = (rot ? `rotate(${-rot}deg) ` : '') + (n.sx !== 1 || n.sy !== 1 ? `scale(${n.sx},${n.sy})` : '');
    n.el.style.transform = t.trim();
  }
  function drawSpinning(now) {
    for (const n of spinning) {
      if (!n.el.isConnected) {
        spinning.delete(n);
        continue;
      }
      const dt = Math.min(Math.max(now - n.rotAt, 0), 100) / 1000;
      applyTransform(n, n.rot + n.av * dt);
    }
  }

  function opSet(op) {
    const n = nodes.get(op.id);
    if (!n) return;
    const s = n.el.style;
    if ('x' in op) s.left = op.x + 'px';
    if ('y' in op) s.top = op.y + 'px';
    if ('w' in op) s.width = op.w + 'px';
    if ('h' in op) s.height = op.h + 'px';
    if ('px' in op || 'py' in op) {
      if ('px' in op) n.px = op.px;
      if ('py' in op) n.py = op.py;
      s.transformOrigin = `${n.px * 100}% ${n.py * 100}%`;
    }
    if ('rot' in op || 'sx' in op || 'sy' in op || 'av' in op) {
      if ('rot' in op) n.rot = op.rot;
      if ('sx' in op) n.sx = op.sx;
      if ('sy' in op) n.sy = op.sy;
      if ('av' in op) n.av = op.av;
      n.rotAt = performance.now();
      if (n.av) spinning.add(n);
      else spinning.delete(n);
      applyTransform(n, n.rot);
    }
    if ('alpha' in op) {
      s.opacity = op.alpha < 1 ? String(op.alpha) : '';
      // Nothing under a fully transparent group shows: keep it out of the
      // tab order and of what screen readers read.
      s.visibility = op.alpha <= 0 ? 'hidden' : '';
      const gone = op.alpha <= 0;
      if (n.el.classList.contains('gone') !== gone) {
        n.el.classList.toggle('gone', gone);
        if (!gone) {
          for (const d of fitLater) {
            if (n.el.contains(d.el)) {
              fitLater.delete(d);
              fitDirty.add(d);
            }
          }
        }
      }
    }
    if ('clip' in op) s.overflow = op.clip ? 'hidden' : '';
    // op.blocks has nothing to draw: the engine does the hit test.
    let picture = false;
    for (const k of PICTURE_PROPS) if (k in op) { n[k] = op[k]; picture = true; }
    if (picture) drawPicture(n);
    let text = false;
    for (const k of TEXT_PROPS) if (k in op) { n[k] = op[k]; text = true; }
    if (text) drawText(n, op);
    if ('w' in op || 'h' in op) if (n.fitText) fitDirty.add(n);
    let aria = false;
    for (const k of ['role', 'control', 'label']) if (k in op) { n[k] = op[k]; aria = true; }
    if (aria) drawAria(n);
    if ('name' in op) n.el.dataset.object = op.name;
    if (text && 'spans' in op && n.role === 'status') showNewCard(n);
  }

  // A new card comes in with a short slide, so that two cards of the same
  // colour in a row still read as a change; with less motion asked for, a
  // plain cross-fade.
  const lessMotion = typeof window.matchMedia === 'function' ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
  function showNewCard(n) {
    if (!n.txt || typeof n.txt.animate !== 'function' || n.el.closest('.gone')) return;
    const frames = lessMotion && lessMotion.matches
      ? [{opacity: 0}, {opacity: 1}]
      : [{opacity: 0, transform: 'translateX(12%)'}, {opacity: 1, transform: 'none'}];
    n.txt.animate(frames, {duration: 150, easing: 'ease-out'});
  }

  function parseRgba(css) {
    const m = /^rgba\((\d+),(\d+),(\d+),([\d.]+)\)$/.exec(css || '');
    return m ? [+m[1], +m[2], +m[3], +m[4]] : null;
  }

  function drawPicture(n) {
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
      n.pic.className = 'pic';
      n.el.insertBefore(n.pic, n.el.firstChild);
    }
    const p = n.pic.style;
    const url = `url("data/pictures/${n.sprite}.svg")`;
    const size = n.fit === 'cover' ? 'cover' : n.fit === 'stretch' ? '100% 100%' : 'contain';
    p.backgroundImage = url;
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
      p.setProperty(prefix + 'mask-image', coloured ? url : '');
      p.setProperty(prefix + 'mask-size', coloured ? size : '');
    }
  }

  function drawText(n, op) {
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
    if (n.fitText || 'fitText' in op) fitDirty.add(n);
  }

  // Shrinks a label's font until its text fits the box: the largest of the
  // sizes 100%, 95%, ... 40% of its own that fits, or 40%. The sizes are
  // tried by halving the range, every label at the same time, so that a
  // frame costs at most five layouts whatever the number of labels.
  const FIT_STEPS = 12;  // 40% is step 12, taken when nothing larger fits
  const fitSize = (step) => Math.max(0.4, 1 - 0.05 * step);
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
      if (n.fitText) left.push({n, bad: -1, good: FIT_STEPS, at: 0});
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

  function drawAria(n) {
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
  }

  // Runs fn in a task of its own, at once after those already waiting: a
  // message, which no timer clamping delays.
  const tasks = [];
  const taskChannel = new MessageChannel();
  taskChannel.port1.onmessage = () => tasks.shift()();
  function nextTask(fn) {
    tasks.push(fn);
    taskChannel.port2.postMessage(0);
  }

  // A large batch of ops (the first screens) is applied in a task of its
  // own, after the frame that made it, so that the engine's frame and the
  // page's work on it are two short tasks rather than one long one. Later
  // batches wait behind it, in order.
  const LARGE_OPS = 6000;  // characters of JSON
  const queuedOps = [];
  function present(text) {
    if (!queuedOps.length && text.length < LARGE_OPS) {
      applyOps(text);
      return;
    }
    queuedOps.push(text);
    if (queuedOps.length === 1) nextTask(() => guard(() => {
      while (queuedOps.length) applyOps(queuedOps.shift());
    }));
  }

  function applyOps(text) {
    const ops = JSON.parse(text);
    for (const op of ops) {
      switch (op.op) {
        case 'add': opAdd(op); break;
        case 'del': opDel(op); break;
        case 'order': opOrder(op); break;
        case 'set': opSet(op); break;
      }
    }
    if (fitDirty.size) fitSoon();
  }

  // A few labels (a card's text changing) are fitted in the frame. Many at
  // once (the first screen, a panel that shows) cost the first layout of
  // all they hold: that waits for a task of its own, after this frame, with
  // the labels hidden until they fit.
  const FIT_IN_FRAME = 4;
  let fitQueued = false;
  function fitSoon() {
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

  // ---- frames ----

  let lastRun = 0, due = 0, frames = 0;

  // An engine frame at most every 1/clk_target_fps() seconds; the skipped
  // display frames cost one call.
  function tick(now) {
    if (!running) return;
    requestAnimationFrame(tick);
    if (spinning.size) drawSpinning(now);
    const interval = 1000 / M._clk_target_fps();
    let seconds;
    if (lastRun === 0) {
      due = now;
      seconds = interval / 1000;
    } else {
      if (now + 1 < due) return;  // 1 ms of slack for the display's jitter
      seconds = Math.min((now - lastRun) / 1000, 0.1);
    }
    due += interval;
    if (due <= now) due = now + interval;
    lastRun = now;
    frames++;
    guard(() => M._clk_frame(seconds));
  }

  // A failure inside the engine leaves it in no state to go on.
  function guard(fn) {
    try {
      fn();
    } catch (e) {
      fail(e);
    }
  }

  document.addEventListener('visibilitychange', () => {
    const shown = document.visibilityState === 'visible';
    if (running) M._clk_visibility(shown ? 1 : 0);
    if (shown) acquireWakeLock();
  });

  // ---- input ----

  let pointer = null;  // the one pointer being followed

  function sendPointer(kind, e) {
    const [x, y] = toCanvas(e.clientX, e.clientY);
    guard(() => M._clk_pointer(kind, x, y));
  }

  stage.addEventListener('pointerdown', (e) => {
    if (!running || pointer !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
    // A finger's tap is followed by emulated mouse events, whose mousedown
    // would take the focus from the keyboard field the tap just opened.
    if (e.pointerType !== 'mouse') e.preventDefault();
    pointer = e.pointerId;
    try {
      stage.setPointerCapture(e.pointerId);
    } catch (err) {
      // the pointer is already gone
    }
    sendPointer(0, e);
  });
  stage.addEventListener('pointermove', (e) => {
    if (running && e.pointerId === pointer) sendPointer(1, e);
  });
  // The engine clicks inside this handler, within the browser's gesture:
  // that is what lets a click focus the keyboard's field.
  stage.addEventListener('pointerup', (e) => {
    if (e.pointerId !== pointer) return;
    pointer = null;
    if (running) sendPointer(2, e);
  });
  const cancel = (e) => {
    if (e.pointerId !== pointer) return;
    pointer = null;
    if (running) guard(() => M._clk_pointer(3, 0, 0));
  };
  stage.addEventListener('pointercancel', cancel);
  stage.addEventListener('lostpointercapture', cancel);

  // Enter or Space on a focused control taps its centre.
  stage.addEventListener('keydown', (e) => {
    const n = e.target && e.target._clinko;
    if (!running || !n || !n.control || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    if (e.repeat) return;
    const r = n.el.getBoundingClientRect();
    const [x, y] = toCanvas(r.left + r.width / 2, r.top + r.height / 2);
    guard(() => {
      M._clk_pointer(0, x, y);
      M._clk_pointer(2, x, y);
    });
  });

  // ---- the on-screen keyboard ----

  const keyboard = document.createElement('input');
  keyboard.id = 'keyboard';
  keyboard.type = 'text';
  keyboard.autocomplete = 'off';
  keyboard.setAttribute('autocapitalize', 'sentences');
  keyboard.setAttribute('enterkeyhint', 'done');
  keyboard.setAttribute('aria-label', TEXT.entry);
  keyboard.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' || e.key === 'Escape') {
      e.preventDefault();
      keyboard.blur();
    }
  });
  // The engine reads the field once a frame: once the field has lost the
  // focus it still counts as open for the next engine frame, so that what
  // was typed just before Enter reaches the engine.
  let keyboardClosedAt = -2;
  keyboard.addEventListener('blur', () => {
    keyboardClosedAt = frames;
  });
  // In a landmark of its own, like everything else on the page.
  const keyboardRegion = document.createElement('div');
  keyboardRegion.setAttribute('role', 'region');
  keyboardRegion.setAttribute('aria-label', TEXT.entry);
  keyboardRegion.appendChild(keyboard);
  document.body.appendChild(keyboardRegion);

  // ---- alerts ----

  const alerts = [];
  let alertShown = false, alertCount = 0;

  // The dialog is built in a task of its own, after the frame that asked
  // for it; the stage stops taking input at once.
  let alertQueued = false;
  function showAlert(title, message) {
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
    const returnTo = active && active !== keyboard && active !== document.body ? active : null;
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

  // ---- keeping the screen on ----

  let keepAwake = false, wakeLock = null, wakeLockPending = false;

  async function acquireWakeLock() {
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

  function setKeepAwake(on) {
    keepAwake = on;
    if (on) {
      acquireWakeLock();
    } else if (wakeLock) {
      wakeLock.release().catch(() => {});
      wakeLock = null;
    }
  }

  // ---- the device ----

  function deviceModel() {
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

  function openUrl(url) {
    let u;
    try {
      u = new URL(url, location.href);
    } catch (e) {
      return;
    }
    if (u.protocol === 'https:' || u.protocol === 'http:' || u.protocol === 'mailto:') {
      window.open(u.href, '_blank', 'noopener');
    }
  }

  // The engine's log goes to the console when the page has nothing else to
  // do, so that neither a busy frame nor the first screen waits on it.
  const logLines = [];
  const whenIdle = window.requestIdleCallback ? (fn) => requestIdleCallback(fn, {timeout: 1000}) : (fn) => setTimeout(fn, 0);
  function log(line) {
    if (!logLines.length) whenIdle(() => {
      for (const l of logLines.splice(0)) console.log(l);
    });
    logLines.push(line);
  }

  // ---- the tab's session record ----

  // Kept in the tab's own storage, which a reload and a tab the browser
  // discarded find again and a new tab does not; tagged with the build, so
  // that another build's record is never read.
  const SESSION_KEY = 'clinko.session';
  const build = () => wasmUrl();
  let sessionWarned = false;

  function sessionLoad() {
    let text = null;
    try {
      text = window.sessionStorage.getItem(SESSION_KEY);
    } catch (e) {
      return null;  // storage refused: a clean start
    }
    if (text === null) return null;
    const nl = text.indexOf('\n');
    if (nl < 0 || text.slice(0, nl) !== build()) {
      console.log('Clinko: the session record is from another build; starting afresh');
      return null;
    }
    return text.slice(nl + 1);
  }

  function sessionSave(text) {
    try {
      window.sessionStorage.setItem(SESSION_KEY, build() + '\n' + text);
    } catch (e) {
      // blocked or full: the game plays on, a reload starts afresh
      if (!sessionWarned) console.log('Clinko: this tab cannot keep the game for a reload');
      sessionWarned = true;
    }
  }

  // ---- history: one entry per screen ----

  // The browser's Back goes to the previous screen and, in a game, asks
  // before leaving; from the start screen it leaves the page. Each entry
  // holds its depth (start 0, categories 1, game 2); the page keeps the
  // entries below the screen shown and none above it.
  const DEPTH = {start: 0, categories: 1, game: 2};
  let shownDepth = 0;
  let historyPos = 0;      // depth of the current entry
  let historyTarget = null;  // where a history.go of the page's own is heading

  function historyState(i) {
    return {clinko: 1, i};
  }
  try {
    const st = history.state;
    if (st && st.clinko === 1 && Number.isInteger(st.i)) historyPos = st.i;
    else history.replaceState(historyState(0), '');
  } catch (e) {
    // no history here: Back leaves, as before
  }

  function syncHistory() {
    if (historyTarget !== null) return;
    try {
      if (shownDepth > historyPos) {
        for (let i = historyPos + 1; i <= shownDepth; i++) history.pushState(historyState(i), '');
        historyPos = shownDepth;
      } else if (shownDepth < historyPos) {
        historyTarget = shownDepth;
        history.go(shownDepth - historyPos);
      }
    } catch (e) {
      historyTarget = null;
    }
  }

  function screenShown(name) {
    shownDepth = name in DEPTH ? DEPTH[name] : 0;
    syncHistory();
  }

  window.addEventListener('popstate', (e) => {
    const st = e.state;
    const i = st && st.clinko === 1 && Number.isInteger(st.i) ? st.i : 0;
    const back = i < historyPos;
    historyPos = i;
    if (historyTarget !== null) {
      historyTarget = null;  // the page's own move
    } else if (back && running) {
      guard(() => M._clk_back());
    }
    // Forward, or a Back the game answered by staying (the question before
    // leaving): the entries follow the screen again.
    syncHistory();
  });

  // ---- what the engine calls ----

  const bridge = {
    loadText,
    languageTag: () => language,
    deviceModel,
    orientation,
    requestOrientation,
    online: () => navigator.onLine !== false,
    openUrl,
    showAlert,
    vibrate: (ms) => {
      if (typeof navigator.vibrate === 'function') {
        try {
          navigator.vibrate(ms);
        } catch (e) {
          // not allowed here
        }
      }
    },
    setKeepAwake,
    keyboardOpen: (text) => {
      keyboard.value = text;
      keyboard.focus({preventScroll: true});
      try {
        keyboard.setSelectionRange(text.length, text.length);
      } catch (e) {
        // some input types have no selection
      }
    },
    keyboardText: () => keyboard.value,
    keyboardSetText: (text) => {
      keyboard.value = text;
    },
    keyboardVisible: () => document.activeElement === keyboard || frames <= keyboardClosedAt + 1,
    log,
    prefsLoad: () => {
      try {
        return window.localStorage.getItem(PREFS_KEY);
      } catch (e) {
        return null;
      }
    },
    prefsSetAside: () => {
      try {
        const text = window.localStorage.getItem(PREFS_KEY);
        if (text !== null) window.localStorage.setItem(PREFS_KEY + '.broken', text);
      } catch (e) {
        // blocked, or full: the next save overwrites it
      }
    },
    prefsSave: (text) => {
      try {
        window.localStorage.setItem(PREFS_KEY, text);
        return true;
      } catch (e) {
        return false;  // blocked, or full
      }
    },
    present,
    sessionLoad,
    sessionSave,
    screenShown,
    reducedMotion: () => !!(lessMotion && lessMotion.matches),
    alertOpen: () => alertShown || alertQueued || alerts.length > 0,
    queryParam: (name) => params.get(name),
    canvasSize: () => {
      layout();
      return [view.cw, view.ch];
    },
    randomSeed: () => crypto.getRandomValues(new Uint32Array(1))[0],
    showFatal,
    // Steps for about 5 ms per task, the page free in between.
    startSteps: () => {
      const steps = () => guard(() => {
        const t0 = performance.now();
        let more;
        do more = M._clk_start_step(); while (more && performance.now() - t0 < 5);
        if (more) nextTask(steps);
      });
      nextTask(steps);
    },
    started: () => {
      running = true;
      loading.hidden = true;
      sent = null;
      layout();
      requestAnimationFrame(tick);
      prepareContent();
    },
    // For tests and debugging: the stage's current geometry.
    view: () => Object.assign({}, view, {requested, lockState, frames, turned: turned(), historyAt: historyPos}),
  };
  window.clinkoBridge = bridge;

  // ---- the wasm file and offline play ----

  // The module's file, under the content-hashed name that index.html preloads.
  function wasmUrl() {
    const link = document.getElementById('clinko-wasm');
    return (link && link.getAttribute('href')) || 'clinko.wasm';
  }

  // The service worker (sw.js) keeps the game for offline play. It starts
  // after the page's load so as not to slow the game's own downloads; where
  // there is none (file://, a plain-http address other than this machine's)
  // or it is refused, the game just plays online.
  function registerServiceWorker() {
    if (location.protocol !== 'http:' && location.protocol !== 'https:') return;
    const register = () => {
      try {
        if (navigator.serviceWorker) navigator.serviceWorker.register('sw.js').catch(() => {});
      } catch (e) {
        // refused
      }
    };
    if (document.readyState === 'complete') register();
    else window.addEventListener('load', register, {once: true});
  }

  // ---- start ----

  if (typeof window.createClinko !== 'function') {
    fail(new Error('clinko.js did not load'));
    return;
  }
  registerServiceWorker();
  // Requests are made in tasks after this script's: each costs the page a
  // few milliseconds on a slow phone, and the script's own run is the first
  // long task of a first visit. The page preloads the wasm and the start
  // file, so nothing waits longer for them.
  function later(fn) {
    return new Promise((resolve, reject) => nextTask(() => fn().then(resolve, reject)));
  }
  const dataReady = later(preload);
  dataReady.catch(() => {});  // reported once, by the module's start below

  // The module and the data load side by side; main runs once both are in.
  function instantiateWasm(imports, receive) {
    later(async () => {
      const r = await fetchOk(wasmUrl());
      const type = (r.headers.get('Content-Type') || '').split(';')[0].trim();
      const result = type === 'application/wasm' && WebAssembly.instantiateStreaming
        ? await WebAssembly.instantiateStreaming(r, imports)
        : await WebAssembly.instantiate(await r.arrayBuffer(), imports);
      await dataReady;
      receive(result.instance, result.module);
    }).catch(fail);
    return {};
  }

  M = {
    bridge,
    instantiateWasm,
    onAbort: (what) => fail(new Error('aborted: ' + what)),
    print: (line) => console.log(line),
    printErr: (line) => console.error(line),
  };
  window.createClinko(M).catch(fail);
})();
