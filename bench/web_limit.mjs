// The limit the web bench holds the app to: one HTML file that shows the
// app's own screens (the launch alert over the roster, then each screen on
// the way to the first card) with no WebAssembly and no script but the few
// lines that swap one screen for the next on a tap (on the box of the
// screen's control: the scene's elements leave the hit test to the script). The screens are taken
// from the running app itself, so the limit always shows what the app shows,
// in the same style sheet and fonts.
//
// The server's policy refuses inline styles and scripts it does not know;
// the limit is served by the same server with the same policy, the hashes of
// the file's one style and one script added (the site list the server reads
// carries the policy), so the limit paints styled, in one round trip.
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

// Evaluated in the app's page: the visible part of the page as markup with
// no style attributes (the policy would refuse them): each element's inline
// style becomes a class of its own, kept across calls in the same page.
export function snapshot() {
  const rules = window.__limitRules || (window.__limitRules = new Map());
  const shown = (el) => {
    const s = getComputedStyle(el);
    return s.display !== 'none' && s.visibility !== 'hidden' && parseFloat(s.opacity) > 0.01;
  };
  const classFor = (el) => {
    // !important: an inline style outranks the style sheet's rules.
    const text = [...el.style].map((p) => `${p}:${el.style.getPropertyValue(p)} !important`).join(';');
    if (!rules.has(text)) rules.set(text, 'z' + rules.size.toString(36));
    return rules.get(text);
  };
  const copy = (node) => {
    if (node.nodeType === Node.TEXT_NODE) return node.cloneNode();
    if (node.nodeType !== Node.ELEMENT_NODE || ['SCRIPT', 'TEMPLATE', 'LINK', 'STYLE'].includes(node.tagName)) return null;
    if (!shown(node)) return null;
    const c = node.cloneNode(false);
    if (node.style.length) {
      c.removeAttribute('style');
      c.classList.add(classFor(node));
    }
    for (const child of node.childNodes) {
      const x = copy(child);
      if (x) c.appendChild(x);
    }
    return c;
  };
  const body = document.createElement('div');
  for (const child of document.body.childNodes) {
    const x = copy(child);
    if (x) body.appendChild(x);
  }
  return {html: body.innerHTML, rules: [...rules].map(([text, k]) => `.${k}{${text}}`)};
}

const sha256 = (text) => crypto.createHash('sha256').update(text, 'utf8').digest('base64');

// `policy` with each of `hashes` ({'script-src': 'sha256-...'}) allowed: in
// its directive, or in a new one made from default-src.
export function policyWith(policy, hashes) {
  const list = policy.split(';').map((d) => d.trim()).filter(Boolean);
  const sources = (name) => {
    const d = list.find((x) => x.split(/\s+/)[0] === name);
    return d ? d.split(/\s+/).slice(1) : null;
  };
  for (const [name, hash] of Object.entries(hashes)) {
    const own = sources(name);
    const next = `${name} ${[...(own || sources('default-src') || ["'self'"]), `'${hash}'`].join(' ')}`;
    const i = list.findIndex((x) => x.split(/\s+/)[0] === name);
    if (i >= 0) list[i] = next;
    else list.push(next);
  }
  return list.join('; ');
}

// Writes limit.html and the service worker of its warm runs into `dir`,
// with the pictures it shows copied from `dist`, each file's brotli and gzip
// twins, and the site list that `clinko serve` reads (the files it serves and
// the policy it sends: `appPolicy` with the limit's hashes added).
// `screens` are snapshots in order, each with the selector of the control
// whose tap leads to the next; `css` is the app's style sheet.
export function writeLimit(dir, screens, css, {appPolicy, dist}) {
  const rules = screens[screens.length - 1].rules;
  const style = `${css}\n${rules.join('\n')}`;
  const controls = screens.slice(0, -1).map((s) => s.control);
  const script = `const steps=${JSON.stringify(controls)};let k=0;addEventListener('pointerup',(e)=>{` +
    `const el=steps[k]&&document.querySelector(steps[k]),r=el&&el.getBoundingClientRect();` +
    `if(!r||e.clientX<r.left||e.clientX>r.right||e.clientY<r.top||e.clientY>r.bottom)return;k++;` +
    `document.body.replaceChildren(document.getElementById('s'+k).content.cloneNode(true));},true);`;
  const templates = screens.slice(1).map((s, i) => `<template id="s${i + 1}">${s.html}</template>`).join('\n');
  const html = `<!doctype html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n` +
    `<meta name="viewport" content="width=device-width, initial-scale=1, interactive-widget=resizes-visual">\n` +
    `<meta name="color-scheme" content="dark">\n<title>Clinko</title>\n<style>${style}</style>\n<script>${script}</script>\n` +
    `${templates}\n</head>\n<body>${screens[0].html}</body>\n</html>\n`;
  fs.writeFileSync(path.join(dir, 'limit.html'), html);
  const pictures = [...new Set([...style.matchAll(/url\("?([^")]+)"?\)/g)].map((m) => m[1]))]
    .filter((f) => !/^[a-z]+:/.test(f) && !f.includes('..') && fs.existsSync(path.join(dist, f)));
  const files = ['limit.html', ...pictures];
  fs.writeFileSync(path.join(dir, 'limit-sw.js'), `const FILES = ${JSON.stringify(files)};
self.addEventListener('install', (e) => e.waitUntil(caches.open('limit').then((c) => c.addAll(FILES)).then(() => self.skipWaiting())));
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (e) => e.respondWith(caches.match(e.request, {ignoreSearch: true}).then((r) => r || fetch(e.request))));
`);
  const policy = policyWith(appPolicy, {'script-src': `sha256-${sha256(script)}`, 'style-src': `sha256-${sha256(style)}`});
  const served = [...files, 'limit-sw.js'];
  for (const f of served) {
    const to = path.join(dir, f), from = path.join(dist, f);
    if (!fs.existsSync(to)) {
      if (!fs.existsSync(from)) continue;
      fs.mkdirSync(path.dirname(to), {recursive: true});
      fs.copyFileSync(from, to);
    }
    const body = fs.readFileSync(to);
    fs.writeFileSync(to + '.br', zlib.brotliCompressSync(body));
    fs.writeFileSync(to + '.gz', zlib.gzipSync(body, {level: 9}));
  }
  fs.writeFileSync(path.join(dir, '.clinko-files'), [`csp ${policy}`, ...served.map((f) => `file ${f}`)].join('\n') + '\n');
  return {bytes: Buffer.byteLength(html), gzip: zlib.gzipSync(html, {level: 9}).length, policy, files};
}

const TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.svg': 'image/svg+xml',
  '.png': 'image/png', '.json': 'application/json; charset=utf-8', '.css': 'text/css; charset=utf-8'};
const HASHED = /\.[0-9a-f]{8,}\.[a-z0-9]+$/;

// Where `clinko serve` is not used: serves `dir` (the limit) and, for the
// pictures, `dist` (the app's build), compressed as the app's server does it: brotli or gzip when the browser
// takes it, a year's cache for hashed names and no-cache for the others.
export async function serveLimit(dir, dist, policy) {
  const packed = new Map();
  const server = http.createServer((req, res) => {
    const name = path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^\/+/, '');
    const base = fs.existsSync(path.join(dir, name)) ? dir : dist;
    const file = path.join(base, name);
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) return res.writeHead(404).end();
    if (!packed.has(file)) {
      const body = fs.readFileSync(file);
      packed.set(file, {body, br: zlib.brotliCompressSync(body), gzip: zlib.gzipSync(body, {level: 9})});
    }
    const p = packed.get(file);
    const accept = req.headers['accept-encoding'] || '';
    const coding = /\bbr\b/.test(accept) ? 'br' : /\bgzip\b/.test(accept) ? 'gzip' : null;
    const headers = {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': HASHED.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache', 'Vary': 'Accept-Encoding',
      'Content-Security-Policy': policy};
    if (coding) headers['Content-Encoding'] = coding;
    res.writeHead(200, headers).end(coding ? p[coding] : p.body);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {port: server.address().port, close: () => new Promise((r) => (server.closeAllConnections(), server.close(() => r())))};
}
