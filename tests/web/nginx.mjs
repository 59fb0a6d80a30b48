// nginx over a web build with deploy/nginx.conf, as a host would run it: the
// configuration as written, with only the port and the folder put in.
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {DIST, ROOT, answers, freePort} from './helpers.mjs';

export const NGINX_CONF = path.join(ROOT, 'deploy/nginx.conf');

export function nginxPath() {
  for (const p of ['/usr/sbin/nginx', '/usr/bin/nginx']) if (fs.existsSync(p)) return p;
  const found = spawnSync('sh', ['-c', 'command -v nginx'], {encoding: 'utf8'}).stdout.trim();
  if (!found) throw new Error('nginx is not installed: run make deps (Debian package nginx-light)');
  return found;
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
  const child = spawn(nginxPath(), ['-p', prefix, '-c', path.join(prefix, 'nginx.conf'),
    '-g', `pid ${path.join(prefix, 'nginx.pid')}; daemon off; error_log stderr;`], {stdio: ['ignore', 'ignore', 'pipe']});
  let stderr = '';
  let exited = false;
  child.stderr.on('data', (d) => (stderr += d));
  child.on('exit', () => (exited = true));
  const url = `http://127.0.0.1:${port}/`;
  if (!(await answers(url + 'index.html', 5000))) {
    child.kill();
    throw new Error(`nginx did not start: ${stderr}`);
  }
  return {
    url,
    kind: 'nginx',
    close: () => new Promise((r) => {
      const done = () => {
        fs.rmSync(prefix, {recursive: true, force: true});
        r();
      };
      if (exited) return done();
      child.once('exit', done);
      child.kill('SIGTERM');
    }),
  };
}
