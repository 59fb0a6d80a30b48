// Serving the page the web bench holds the app to (bench/web_single.mjs):
// the app's policy with that page's hashes added, and a small server where
// `clinko serve` is not used.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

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
