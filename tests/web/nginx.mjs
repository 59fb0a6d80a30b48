// nginx over a web build with deploy/nginx.conf, as a host would run it: the
// configuration as written, with only the port and the folder put in.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {DIST, ROOT, freePort} from './helpers.mjs';
import {programPath, startHost} from './host_process.mjs';

export const NGINX_CONF = path.join(ROOT, 'deploy/nginx.conf');

export function nginxPath() {
  return programPath('nginx', ['/usr/sbin/nginx', '/usr/bin/nginx'], 'nginx-light');
}

export async function startNginx(dir = DIST) {
  const port = await freePort();
  const prefix = fs.mkdtempSync(path.join(os.tmpdir(), 'clinko-nginx-'));
  fs.mkdirSync(path.join(prefix, 'logs'));
  const conf = fs.readFileSync(NGINX_CONF, 'utf8')
    .replace(/^(\s*)listen \d+;$/m, `$1listen 127.0.0.1:${port};`)
    .replace(/^(\s*)root \S+;$/m, `$1root ${path.resolve(dir)};`);
  if (!conf.includes(`127.0.0.1:${port}`) || !conf.includes(path.resolve(dir))) {
    throw new Error('deploy/nginx.conf has no `listen` or `root` line to fill in');
  }
  fs.writeFileSync(path.join(prefix, 'nginx.conf'), conf);
  // nginx's workers run as another user, which must be able to read the folder.
  for (let d = path.resolve(dir); d.startsWith(os.tmpdir() + path.sep); d = path.dirname(d)) fs.chmodSync(d, 0o755);
  return startHost({
    kind: 'nginx',
    program: nginxPath(),
    args: ['-p', prefix, '-c', path.join(prefix, 'nginx.conf'),
      '-g', `pid ${path.join(prefix, 'nginx.pid')}; daemon off; error_log stderr;`],
    url: `http://127.0.0.1:${port}/`,
    folder: prefix,
  });
}
