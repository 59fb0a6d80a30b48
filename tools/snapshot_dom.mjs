// The little of a DOM that the page's drawing modules (web/js/ops.js,
// draw.js, alert.js and what they import) use, for tools/snapshot.mjs: it
// runs them in node and writes what they built as HTML. Inline styles are
// written as a data-s attribute, which the page's inline script turns back
// into styles (the page's policy refuses style attributes).

const kebab = (name) => name.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase());
const camel = (name) => name.replace(/-([a-z])/g, (m, c) => c.toUpperCase());

function makeStyle() {
  const props = new Map();
  const api = {
    setProperty(name, value) {
      if (value === '' || value === null || value === undefined) props.delete(name);
      else props.set(name, String(value));
    },
    removeProperty(name) {
      props.delete(name);
    },
    getPropertyValue(name) {
      return props.get(name) || '';
    },
    get cssText() {
      return [...props].map(([k, v]) => `${k}:${v}`).join(';');
    },
  };
  return new Proxy(api, {
    get: (t, k) => (k in t ? t[k] : typeof k === 'string' ? props.get(kebab(k)) || '' : undefined),
    set: (t, k, v) => {
      t.setProperty(kebab(k), v);
      return true;
    },
  });
}

class Text {
  constructor(data) {
    this.data = String(data);
    this.parentNode = null;
  }
  get textContent() {
    return this.data;
  }
}

class Element {
  constructor(tag, doc) {
    this.tagName = tag.toUpperCase();
    this.ownerDocument = doc;
    this.childNodes = [];
    this.parentNode = null;
    this.attrs = new Map();
    this.style = makeStyle();
    const el = this;
    this.dataset = new Proxy({}, {
      get: (t, k) => el.getAttribute('data-' + kebab(String(k))) ?? undefined,
      set: (t, k, v) => {
        el.setAttribute('data-' + kebab(String(k)), v);
        return true;
      },
      deleteProperty: (t, k) => {
        el.removeAttribute('data-' + kebab(String(k)));
        return true;
      },
    });
    this.classList = {
      list: () => (el.getAttribute('class') || '').split(' ').filter(Boolean),
      contains: (c) => el.classList.list().includes(c),
      add: (c) => {
        if (!el.classList.contains(c)) el.className = [...el.classList.list(), c].join(' ');
      },
      remove: (c) => {
        el.className = el.classList.list().filter((x) => x !== c).join(' ');
      },
      toggle: (c, on = !el.classList.contains(c)) => {
        if (on) el.classList.add(c);
        else el.classList.remove(c);
        return on;
      },
    };
  }
  setAttribute(k, v) {
    this.attrs.set(k, String(v));
  }
  getAttribute(k) {
    return this.attrs.has(k) ? this.attrs.get(k) : null;
  }
  hasAttribute(k) {
    return this.attrs.has(k);
  }
  removeAttribute(k) {
    this.attrs.delete(k);
  }
  get id() {
    return this.getAttribute('id') || '';
  }
  set id(v) {
    this.setAttribute('id', v);
  }
  get className() {
    return this.getAttribute('class') || '';
  }
  set className(v) {
    if (v) this.setAttribute('class', v);
    else this.removeAttribute('class');
  }
  set type(v) {
    this.setAttribute('type', v);
  }
  set tabIndex(v) {
    this.setAttribute('tabindex', v);
  }
  get firstChild() {
    return this.childNodes[0] || null;
  }
  get lastChild() {
    return this.childNodes[this.childNodes.length - 1] || null;
  }
  get nextSibling() {
    const kids = this.parentNode ? this.parentNode.childNodes : [];
    return kids[kids.indexOf(this) + 1] || null;
  }
  get isConnected() {
    let e = this;
    while (e.parentNode) e = e.parentNode;
    return e === this.ownerDocument.documentElement;
  }
  get textContent() {
    return this.childNodes.map((c) => c.textContent).join('');
  }
  set textContent(v) {
    this.replaceChildren(new Text(v));
  }
  insertBefore(node, ref) {
    if (node.parentNode) node.remove();
    const i = ref ? this.childNodes.indexOf(ref) : -1;
    if (i < 0) this.childNodes.push(node);
    else this.childNodes.splice(i, 0, node);
    node.parentNode = this;
    return node;
  }
  appendChild(node) {
    return this.insertBefore(node, null);
  }
  replaceChildren(...nodes) {
    for (const c of this.childNodes) c.parentNode = null;
    this.childNodes = [];
    for (const n of nodes) this.appendChild(n);
  }
  remove() {
    if (!this.parentNode) return;
    const kids = this.parentNode.childNodes;
    kids.splice(kids.indexOf(this), 1);
    this.parentNode = null;
  }
  // Selectors: a tag, #id, .class and [attribute], one at a time.
  matches(sel) {
    if (sel.startsWith('.')) return this.classList.contains(sel.slice(1));
    if (sel.startsWith('#')) return this.id === sel.slice(1);
    if (sel.startsWith('[')) return this.hasAttribute(sel.slice(1, -1));
    return this.tagName === sel.toUpperCase();
  }
  closest(sel) {
    for (let e = this; e instanceof Element; e = e.parentNode) if (e.matches(sel)) return e;
    return null;
  }
  querySelectorAll(sel) {
    const out = [];
    const walk = (e) => {
      for (const c of e.childNodes) {
        if (!(c instanceof Element)) continue;
        if (c.matches(sel)) out.push(c);
        walk(c);
      }
    };
    walk(this);
    return out;
  }
  querySelector(sel) {
    return this.querySelectorAll(sel)[0] || null;
  }
  addEventListener() {}
  removeEventListener() {}
  focus() {}
}

const escapeText = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
// Quoted with ' when that is shorter (JSON values).
function attr(k, v) {
  const t = v.replace(/&/g, '&amp;');
  if (t.includes('"') && !t.includes("'")) return ` ${k}='${t}'`;
  return ` ${k}="${t.replace(/"/g, '&quot;')}"`;
}
const VOID = new Set(['INPUT', 'BR', 'IMG']);

// The element as HTML, its inline style in data-s.
export function toHtml(node) {
  if (node instanceof Text) return escapeText(node.data);
  const tag = node.tagName.toLowerCase();
  let attrs = '';
  for (const [k, v] of node.attrs) attrs += v === '' ? ` ${k}` : attr(k, v);
  const css = node.style.cssText;
  if (css) attrs += attr('data-s', css);
  if (VOID.has(node.tagName)) return `<${tag}${attrs}>`;
  return `<${tag}${attrs}>${node.childNodes.map(toHtml).join('')}</${tag}>`;
}

// Installs document, window, location and navigator for a page in `lang`
// with an empty <main id="stage"> and <p id="loading">.
export function installDom(lang) {
  const doc = {
    createElement: (tag) => new Element(tag, doc),
    createTextNode: (t) => new Text(t),
    addEventListener() {},
    getElementById: (id) => doc.documentElement.querySelector('#' + id),
    querySelector: (sel) => doc.documentElement.querySelector(sel),
    querySelectorAll: (sel) => doc.documentElement.querySelectorAll(sel),
    visibilityState: 'visible',
    readyState: 'loading',
  };
  doc.documentElement = new Element('html', doc);
  doc.body = doc.documentElement.appendChild(new Element('body', doc));
  doc.activeElement = doc.body;
  const stage = doc.body.appendChild(new Element('main', doc));
  stage.id = 'stage';
  const loading = doc.body.appendChild(new Element('p', doc));
  loading.id = 'loading';
  const media = {matches: false, addEventListener() {}};
  const globals = {
    document: doc,
    window: globalThis,
    location: {search: '?lang=' + lang, protocol: 'http:', href: 'http://localhost/?lang=' + lang},
    navigator: {language: lang, maxTouchPoints: 5},
    screen: {},
    matchMedia: () => media,
    addEventListener() {},
    innerWidth: 0,
    innerHeight: 0,
    getComputedStyle: () => ({getPropertyValue: () => ''}),
  };
  for (const [k, v] of Object.entries(globals)) Object.defineProperty(globalThis, k, {value: v, configurable: true, writable: true});
  return {doc, stage};
}
