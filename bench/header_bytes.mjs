// The header bytes of a first visit, per response and in all: a cold visit
// (the page, then the service worker's install) runs on `clinko serve`, the
// server's log names its requests, and each is asked again over a raw socket
// as the browser asked it, to count the answer's header block.
//   node bench/header_bytes.mjs [--clinko BIN] [--dir DIST] [--show]
import {spawn} from 'node:child_process';
import net from 'node:net';
import path from 'node:path';

import {DIST, ROOT, answers, freePort, launchBrowser} from '../tests/web/helpers.mjs';

const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const bin = arg('--clinko', path.join(ROOT, 'build/native/clinko'));
const dir = arg('--dir', DIST);
const show = process.argv.includes('--show');

// One request on a connection of its own; the bytes up to the blank line.
function head(port, target) {
  return new Promise((resolve, reject) => {
    const s = net.connect(port, '127.0.0.1');
    let got = Buffer.alloc(0);
    s.setTimeout(5000, () => s.destroy(new Error('timed out')));
    s.on('data', (d) => {
      got = Buffer.concat([got, d]);
      const end = got.indexOf('\r\n\r\n');
      if (end >= 0) {
        s.destroy();
        resolve(got.subarray(0, end + 4).toString('latin1'));
      }
    });
    s.on('error', reject);
    s.write(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nAccept-Encoding: gzip, deflate, br\r\n\r\n`);
  });
}

const port = await freePort();
const server = spawn(bin, ['serve', '--port', String(port), '--dir', dir], {stdio: ['ignore', 'ignore', 'pipe']});
let log = '';
server.stderr.on('data', (d) => (log += d));
try {
  if (!(await answers(`http://127.0.0.1:${port}/index.html`, 5000))) throw new Error(`${bin} did not serve ${dir}`);
  log = '';
  const browser = await launchBrowser();
  try {
    const page = await (await browser.newContext()).newPage();
    await page.goto(`http://127.0.0.1:${port}/index.html`);
    await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, {timeout: 60000});
    let lines = -1;
    for (let i = 0; i < 50 && lines !== log.length; i++) {
      lines = log.length;
      await page.waitForTimeout(500);
    }
  } finally {
    await browser.close();
  }
  const targets = log.split('\n').filter((l) => l.startsWith('GET ')).map((l) => l.split(' ')[1]);
  const kinds = {};
  let all = 0;
  for (const t of targets) {
    const h = await head(port, t);
    const type = (/^content-type: *([^;\r]+)/im.exec(h) || [, '-'])[1];
    const status = h.split(' ')[1];
    const kind = status === '200' ? type : `${status} ${type}`;
    (kinds[kind] ||= []).push(h.length);
    all += h.length;
    if (show) console.log(`${t} ${h.length} B\n${h.trimEnd()}\n`);
  }
  for (const [kind, sizes] of Object.entries(kinds).sort()) {
    console.log(`${kind}: ${sizes.length} × ${[...new Set(sizes)].join('/')} B`);
  }
  console.log(`${targets.length} responses, ${all} B of headers (${(all / targets.length).toFixed(0)} B each)`);
} finally {
  server.kill();
}
