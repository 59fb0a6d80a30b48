// The hosting configurations of deploy/ against `clinko serve`: nginx on
// deploy/nginx.conf answers each request with the same status and headers,
// and both configurations carry the build's policy.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {after, before} from 'node:test';

import {DIST, ROOT, startServer, test, wasmName} from './helpers.mjs';
import {startNginx} from './nginx.mjs';

let serve, nginx;
before(async () => {
  serve = await startServer();
  assert.equal(serve.kind, 'clinko serve');
  nginx = await startNginx();
});
after(async () => {
  await serve?.close();
  await nginx?.close();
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

const COMPARED = ['content-type', 'cache-control', 'content-encoding', 'vary', 'content-security-policy',
  'x-content-type-options', 'referrer-policy', 'allow', 'location'];

test('nginx on deploy/nginx.conf answers as clinko serve does', async () => {
  const wasm = wasmName();
  const cases = [
    ['/', {}],
    ['/index.html', {'accept-encoding': 'gzip, br'}],
    ['/' + wasm, {'accept-encoding': 'gzip, deflate, br'}],
    ['/' + wasm, {'accept-encoding': 'gzip'}],
    ['/' + wasm, {'accept-encoding': 'br;q=0, gzip'}],
    ['/' + wasm, {}],
    ['/sw.js', {'accept-encoding': 'br'}],
    ['/data/Json_ENG_1.json', {'accept-encoding': 'br'}],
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
    const [a, b] = await Promise.all([serve.url, nginx.url].map((u) => request(u, target, {method, headers})));
    assert.equal(b.statusCode, a.statusCode, what);
    for (const h of COMPARED) {
      // nginx names the type of its own redirect page; the page itself matters not.
      if (h === 'content-type' && a.statusCode === 301) continue;
      assert.equal(b.headers[h], a.headers[h], `${what}: ${h}`);
    }
    if (a.statusCode === 200) {
      // A check of an unchanged file is a 304 from both.
      for (const [base, r] of [[serve.url, a], [nginx.url, b]]) {
        assert.ok(r.headers.etag && r.headers['last-modified'], `${what} from ${base}`);
        const again = await request(base, target, {headers: {...headers, 'if-none-match': r.headers.etag}});
        assert.equal(again.statusCode, 304, `${what} from ${base}`);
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
