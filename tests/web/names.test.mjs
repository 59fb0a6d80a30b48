// The names the page and the C++ side call each other by (web/js/names.js)
// against what the C++ source and the page really use: a name changed on
// one side only would otherwise fail in a player's browser, as a call to
// nothing.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {ROOT, test, webSuite, withApp} from './helpers.mjs';
import {BRIDGE, EXPORTS} from '../../web/js/names.js';

const suite = webSuite();

function sources(dir, ext) {
  const full = path.join(ROOT, dir);
  return fs.readdirSync(full).filter((f) => f.endsWith(ext)).map((f) => fs.readFileSync(path.join(full, f), 'utf8'));
}

function matches(texts, re) {
  const found = new Set();
  for (const t of texts) for (const m of t.matchAll(re)) found.add(m.slice(1).find((g) => g !== undefined));
  return found;
}

// What is in one set and not in the other, both ways, for the message.
function assertSame(actual, expected, what) {
  const missing = [...expected].filter((n) => !actual.has(n));
  const extra = [...actual].filter((n) => !expected.has(n));
  assert.deepEqual({missing, extra}, {missing: [], extra: []}, what);
}

// The C++ side: the web backend and the glue of the web build.
const cpp = [...sources('platform/web', '.cpp'), ...sources('platform/web', '.h'), ...sources('web', '.cpp')];
const page = sources('web/js', '.js');

test('the bridge names in the table are those the web backend calls', () => {
  // jsString("name"), jsCall("name", ...), Module['bridge'].name, Module['bridge']['name']
  const called = matches(cpp, /\bjs\w*\(\s*"(\w+)"|Module\[['"]bridge['"]\](?:\.(\w+)|\[['"](\w+)['"]\])/g);
  assert.ok(called.size > 10, `only ${[...called]} found in the C++ source: has the way it calls the page changed?`);
  assert.equal(new Set(BRIDGE).size, BRIDGE.length, 'a name listed twice');
  assertSame(called, new Set(BRIDGE), 'bridge names: missing from the table / not called by the backend');
});

test('the entry points in the table are those the C++ side exports and the page calls', () => {
  const exported = matches(cpp, /EMSCRIPTEN_KEEPALIVE[^(;{]*?\b(clk_\w+)\s*\(/g);
  assert.ok(exported.size > 0, 'no EMSCRIPTEN_KEEPALIVE clk_ function found');
  assertSame(exported, new Set(EXPORTS), 'entry points: missing from the table / not exported');
  const used = matches(page, /\._(clk_\w+)\b/g);
  assertSame(used, new Set(EXPORTS), 'entry points: missing from the table / never called by the page');
});

test('the page gives the engine every bridge function in the table, and nothing else but its test view', async () => {
  await withApp(suite, async (app) => {
    const keys = await app.page.evaluate(() => Object.keys(window.clinkoBridge)
      .filter((k) => typeof window.clinkoBridge[k] === 'function'));
    assertSame(new Set(keys), new Set([...BRIDGE, 'view']), 'Module.bridge: missing / not in the table');
  });
});
