// The page the web bench holds the app to: one small HTML file that does
// the same first job as fast as a page can, written apart from the app (its
// own few lines of style and script, none of the app's costs): the launch
// alert over the privacy notice over the roster, the deck page, and the
// card screen with the first English deck inlined as JSON. Its controls
// carry the app's data-object names, so one driver walks both pages.
//
// The server's policy refuses inline styles and scripts it does not know;
// the page is served by the same server with the app's policy, the hashes
// of its one style and one script added (the site list the server reads
// carries the policy), so it paints styled, in one round trip.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {policyWith} from './web_limit.mjs';

const sha256 = (text) => crypto.createHash('sha256').update(text, 'utf8').digest('base64');
const escape = (s) => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

const STYLE = `html,body{margin:0;height:100%;background:#14101f;color:#fff;font:17px/1.4 system-ui,sans-serif}
#stage{position:fixed;inset:0;display:flex;flex-direction:column;align-items:center;justify-content:center;gap:16px;padding:24px;text-align:center}
button{display:block;width:min(320px,100%);min-height:52px;border:0;border-radius:12px;background:#ffd34d;color:#14101f;font:700 19px system-ui,sans-serif}
.notice{position:fixed;inset:0;background:#14101f;display:flex;flex-direction:column;justify-content:center;gap:16px;padding:24px}
.back{position:fixed;inset:0;display:flex;align-items:center;justify-content:center;padding:16px;background:rgba(8,5,16,.72)}
.alert{width:min(360px,100%);padding:24px 20px 20px;border-radius:16px;background:#2a2140;text-align:center}
.deck{background:#ffd34d;color:#14101f;border-radius:20px;padding:24px;width:min(320px,100%)}`;

// On a tap (pointerup, as the app takes one): the alert, then the notice
// go; the roster's button shows the deck page, the deck a card of its own.
const SCRIPT = `const $=(s)=>document.querySelector(s),st=$('#stage');
addEventListener('pointerup',(e)=>{const t=e.target.closest('[data-object]'),o=t&&t.getAttribute('data-object');
if(!t){const b=e.target.closest('.back');if(b)b.remove();}else if(o==='AcceptButton')$('.notice').remove();
else if(o==='StartButton')st.replaceChildren($('#decks').content.cloneNode(true));
else if(o==='Category1Button'){const d=JSON.parse($('#deck').textContent),c=d.Action||Object.values(d)[0];
st.replaceChildren($('#card').content.cloneNode(true));$('[data-object="CardText"]').textContent=c[Math.floor(Math.random()*c.length)];}});`;

// The texts the app shows on the way, from the build's English start file.
function appTexts(dist) {
  const file = fs.readdirSync(dist).find((f) => /^start\.en\.[0-9a-f]{8}\.json$/.test(f));
  const start = JSON.parse(fs.readFileSync(path.join(dist, file), 'utf8'));
  let t = start.translation;
  if (typeof t === 'string') t = JSON.parse(t);
  const en = t.en || t;
  return {alert: en.disclaimer || '', notice: start.txt_noticeEn || '', noticeText: start.txt_textEn || '', start: en['home-button'] || 'Start',
    player: en['home-player'] || 'Player name', deck: en.category1 || 'Deck 1', deckText: en.category1_description || ''};
}

// Writes single.html, the service worker of its warm runs and the site
// list into `dir`, with each file's brotli and gzip twins.
export function writeSingle(dir, {appPolicy, dist}) {
  const x = appTexts(dist);
  const deck = fs.readFileSync(path.join(dist, 'data/Json_ENG_1.json'), 'utf8').trim().replace(/<\//g, '<\\/');
  const rows = [1, 2].map((n) => `<p>${escape(x.player)} ${n}</p>`).join('');
  const html = `<!doctype html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n` +
    `<meta name="viewport" content="width=device-width, initial-scale=1">\n<meta name="color-scheme" content="dark">\n` +
    `<title>Clinko</title>\n<style>${STYLE}</style>\n</head>\n<body>\n` +
    `<main id="stage">${rows}<div data-object="StartButton"><button>${escape(x.start)}</button></div>` +
    `<div class="notice" data-object="PrivacyNotice"><h2>${escape(x.notice)}</h2><p>${escape(x.noticeText)}</p>` +
    `<div data-object="AcceptButton"><button>OK</button></div></div></main>\n` +
    `<div class="back"><div class="alert" role="dialog" aria-modal="true"><h2>Clinko</h2><p>${escape(x.alert)}</p>` +
    `<button>OK</button></div></div>\n` +
    `<template id="decks"><div class="deck" data-object="Category1Button"><h2>${escape(x.deck)}</h2><p>${escape(x.deckText)}</p></div></template>\n` +
    `<template id="card"><h2 data-object="CardTitle">${escape(x.deck)}</h2><p data-object="CardText"></p></template>\n` +
    `<script type="application/json" id="deck">${deck}</script>\n<script>${SCRIPT}</script>\n</body>\n</html>\n`;
  fs.writeFileSync(path.join(dir, 'limit.html'), html);
  const files = ['limit.html'];
  fs.writeFileSync(path.join(dir, 'limit-sw.js'), `const FILES = ${JSON.stringify(files)};
self.addEventListener('install', (e) => e.waitUntil(caches.open('limit').then((c) => c.addAll(FILES)).then(() => self.skipWaiting())));
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (e) => e.respondWith(caches.match(e.request, {ignoreSearch: true}).then((r) => r || fetch(e.request))));
`);
  const policy = policyWith(appPolicy, {'script-src': `sha256-${sha256(SCRIPT)}`, 'style-src': `sha256-${sha256(STYLE)}`});
  const served = [...files, 'limit-sw.js'];
  for (const f of served) {
    const body = fs.readFileSync(path.join(dir, f));
    fs.writeFileSync(path.join(dir, f + '.br'), zlib.brotliCompressSync(body));
    fs.writeFileSync(path.join(dir, f + '.gz'), zlib.gzipSync(body, {level: 9}));
  }
  fs.writeFileSync(path.join(dir, '.clinko-files'), [`csp ${policy}`, ...served.map((f) => `file ${f}`)].join('\n') + '\n');
  return {bytes: Buffer.byteLength(html), gzip: zlib.gzipSync(html, {level: 9}).length,
    brotli: zlib.brotliCompressSync(html).length, script: Buffer.byteLength(SCRIPT), policy, files};
}
