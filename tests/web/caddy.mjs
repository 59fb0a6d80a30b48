// Caddy over a web build with deploy/Caddyfile, as a host would run it: the
// configuration as written, with only the port and the folder put in. Its
// state goes to a folder of its own, and the Caddyfile itself keeps it off
// the network (no admin endpoint, no certificates).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {DIST, ROOT, freePort} from './helpers.mjs';
import {programPath, startHost} from './host_process.mjs';

export const CADDYFILE = path.join(ROOT, 'deploy/Caddyfile');

export function caddyPath() {
  return programPath('caddy', ['/usr/bin/caddy', '/usr/local/bin/caddy'], 'caddy');
}

export async function startCaddy(dir = DIST) {
  const port = await freePort();
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'clinko-caddy-'));
  const text = fs.readFileSync(CADDYFILE, 'utf8');
  for (const [what, re] of [['admin off', /^\s*admin off$/m], ['auto_https off', /^\s*auto_https off$/m]]) {
    if (!re.test(text)) throw new Error(`deploy/Caddyfile must keep \`${what}\`: the tests reach no network`);
  }
  const conf = text
    .replace(/^:\d+ \{$/m, `:${port} {\n\tbind 127.0.0.1`)
    .replace(/^(\s*)root \* \S+$/m, `$1root * ${path.resolve(dir)}`);
  if (!conf.includes(`:${port} {`) || !conf.includes(path.resolve(dir))) {
    throw new Error('deploy/Caddyfile has no site address or `root` line to fill in');
  }
  const file = path.join(home, 'Caddyfile');
  fs.writeFileSync(file, conf);
  const env = {...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, 'config'), XDG_DATA_HOME: path.join(home, 'data')};
  return startHost({
    kind: 'caddy',
    program: caddyPath(),
    args: ['run', '--adapter', 'caddyfile', '--config', file],
    env,
    cwd: home,
    url: `http://127.0.0.1:${port}/`,
    folder: home,
  });
}
