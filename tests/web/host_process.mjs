// A host program (nginx, Caddy) run over a web build for the deploy tests:
// found on the machine, started, waited for, and stopped with its temporary
// folder removed.
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';

import {answers} from './helpers.mjs';

// The program's path, or an error that says which package to install.
export function programPath(name, places, pkg) {
  for (const p of places) if (fs.existsSync(p)) return p;
  const found = spawnSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).stdout.trim();
  if (!found) throw new Error(`${name} is not installed: run make deps (Debian package ${pkg})`);
  return found;
}

// Runs `program args` until it answers on `url`; `folder` is removed once it
// has stopped.
export async function startHost({kind, program, args, env, cwd, url, folder}) {
  const child = spawn(program, args, {env, cwd, stdio: ['ignore', 'ignore', 'pipe']});
  let stderr = '';
  let exited = false;
  child.stderr.on('data', (d) => (stderr += d));
  child.on('exit', () => (exited = true));
  // Another server may have answered on the port (test files run side by
  // side): ours must still be running once the address answers.
  const up = await answers(url + 'index.html', 5000);
  await new Promise((r) => setTimeout(r, 50));
  if (!up || exited) {
    child.kill();
    throw new Error(`${kind} did not start: ${stderr}`);
  }
  return {
    url,
    kind,
    log: () => stderr,
    close: () => new Promise((r) => {
      const done = () => {
        fs.rmSync(folder, {recursive: true, force: true});
        r();
      };
      if (exited) return done();
      child.once('exit', done);
      child.kill('SIGTERM');
    }),
  };
}
