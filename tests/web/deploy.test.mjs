// The hosting configurations of deploy/ against `clinko serve`: nginx on
// deploy/nginx.conf and Caddy on deploy/Caddyfile answer each request with
// the same status and headers, and both configurations carry the build's
// policy.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {after, before} from 'node:test';

import {DIST, ROOT, startServer, test, wasmName} from './helpers.mjs';
import {startCaddy} from './caddy.mjs';
import {startNginx} from './nginx.mjs';

// A host missing nginx or caddy fails here, saying which package to install.
let serve;
const hosts = {nginx: startNginx, caddy: startCaddy};
const started = {};
before(async () => {
  serve = await startServer();
  assert.equal(serve.kind, 'clinko serve');
});
after(async () => {
  await serve?.close();
  for (const h of Object.values(started)) await h.close();
});

function request(base, target, {method = 'GET', headers = {}} = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request(new URL(target, base), {method, headers, agent: false}, (res) => {
      res.resume();
      res.on('end', () => resolve(res));
    });
    req.setTimeout(5000, () => req.destroy(new Error('timed out')));
    req.on('error', reject);
    req.end();
  });
}

// Every header that clinko serve may send but the ones each server words its
// own way (Date, ETag, Content-Length and how the body goes), and the preload
// Link, which names a build's hashed files and so is clinko serve's alone
// (and nginx's Server, which it always sends, without its version). A
// header left out must be left out by all.
const COMPARED = ['content-type', 'cache-control', 'content-encoding', 'vary', 'content-security-policy',
  'x-content-type-options', 'referrer-policy', 'allow', 'location', 'last-modified'];
const NOT_COMPARED = new Set(['date', 'etag', 'content-length', 'transfer-encoding', 'connection', 'keep-alive',
  'accept-ranges', 'link', 'server']);

function sameHeaders(a, b, what) {
  for (const h of COMPARED) assert.equal(b.headers[h], a.headers[h], `${what}: ${h}`);
  for (const h of Object.keys(b.headers)) {
    assert.ok(COMPARED.includes(h) || NOT_COMPARED.has(h), `${what}: ${h} is not sent by clinko serve`);
  }
}

for (const [name, start] of Object.entries(hosts)) test(`${name} on its deploy/ file answers as clinko serve does`, async () => {
  const host = started[name] = await start();
  const wasm = wasmName();
  const cases = [
    ['/', {}],
    ['/index.html', {'accept-encoding': 'gzip, br'}],
    ['/' + wasm, {'accept-encoding': 'gzip, deflate, br'}],
    ['/' + wasm, {'accept-encoding': 'gzip'}],
    ['/' + wasm, {'accept-encoding': 'br;q=0, gzip'}],
    ['/' + wasm, {}],
    ['/sw.js', {'accept-encoding': 'br'}],
    ['/sw.js?lang=fr', {}],
    ['/' + fs.readdirSync(DIST).find((f) => /^clinko\.[0-9a-f]{8}\.js$/.test(f)), {'accept-encoding': 'gzip'}],
    ['/data/Json_ENG_1.json', {'accept-encoding': 'br'}],
    ['/data/pictures/logo.svg', {'accept-encoding': 'gzip, deflate, br'}],
    ['/data/pictures/logo.svg', {}],
    ['/privacy-fr.html', {}],
    ['/manifest.webmanifest', {}],
    ['/icons/icon-192.png', {'accept-encoding': 'br'}],
    ['/.clinko-files', {}],
    ['/sw.js.br', {}],
    ['/no-such-file.js', {'accept-encoding': 'br'}],
    ['/data/', {}],  // a folder without a page
    ['/', {}, 'POST'],
    ['/index.html', {}, 'DELETE'],
  ];
  for (const [target, headers, method] of cases) {
    const what = `${method || 'GET'} ${target} ${JSON.stringify(headers)}`;
    const [a, b] = await Promise.all([serve.url, host.url].map((u) => request(u, target, {method, headers})));
    assert.equal(b.statusCode, a.statusCode, what);
    sameHeaders(a, b, what);
    if (a.statusCode === 200) {
      // A check of an unchanged file is a 304 from both, with the file's headers.
      const checks = [];
      for (const [base, r] of [[serve.url, a], [host.url, b]]) {
        assert.ok(r.headers.etag, `${what} from ${base}`);
        checks.push(await request(base, target, {headers: {...headers, 'if-none-match': r.headers.etag}}));
        assert.equal(checks.at(-1).statusCode, 304, `${what} from ${base}`);
      }
      for (const h of ['cache-control', 'vary', 'content-security-policy', 'referrer-policy']) {
        assert.equal(checks[1].headers[h], checks[0].headers[h], `304 of ${what}: ${h}`);
      }
    }
  }
});

test('both configurations carry the policy of the build', () => {
  const list = fs.readFileSync(path.join(DIST, '.clinko-files'), 'utf8');
  const csp = /^csp (.+)$/m.exec(list)[1];
  assert.match(csp, /'sha256-[A-Za-z0-9+/]{43}='/);
  assert.ok(fs.readFileSync(path.join(DIST, 'index.html'), 'utf8').includes(`content="${csp}"`));
  for (const f of ['deploy/nginx.conf', 'deploy/Caddyfile']) {
    assert.ok(fs.readFileSync(path.join(ROOT, f), 'utf8').includes(`"${csp}"`), `${f} has the page's policy: ${csp}`);
  }
});
