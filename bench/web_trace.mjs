// Reading a Chrome trace of the web app's start: its longest main-thread
// tasks and what the sampling profiler saw in them.
import path from 'node:path';

// A C++ function's name without its template arguments and parameters.
export function shortName(name) {
  let s = (name || '(anonymous)').replace(/\(anonymous namespace\)/g, '{anon}').replace(/operator\(\)/g, 'operator#call');
  for (let prev = ''; prev !== s;) [prev, s] = [s, s.replace(/<[^<>]*>/g, '')];
  for (let prev = ''; prev !== s;) [prev, s] = [s, s.replace(/\([^()]*\)/g, '')];
  // Binaryen's name for a body that several identical functions share.
  return s.replace(/ const$/, '').replace('operator#call', 'operator()').replace(/^byn\$mgfn-shared\$/, 'shared body of ').trim() || name;
}

// The renderer main thread's longest tasks (over `over` ms, `count` at most), each with the events directly
// under it and the functions the sampling profiler saw most in it.
export function longestTasks(trace, {over = 50, count = 6} = {}) {
  const events = trace.traceEvents || trace;
  const mains = new Map();
  for (const e of events) if (e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain') mains.set(`${e.pid}:${e.tid}`, 0);
  for (const e of events) if (e.ph === 'X' && mains.has(`${e.pid}:${e.tid}`)) mains.set(`${e.pid}:${e.tid}`, mains.get(`${e.pid}:${e.tid}`) + 1);
  const main = [...mains].sort((a, b) => b[1] - a[1])[0][0];
  const onMain = events.filter((e) => e.ph === 'X' && `${e.pid}:${e.tid}` === main && e.dur !== undefined);
  const runs = onMain.filter((e) => e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask');
  const tasks = runs.filter((t) => !runs.some((o) => o !== t && o.ts <= t.ts && o.ts + o.dur >= t.ts + t.dur && o.dur >= t.dur &&
    (o.dur > t.dur || o.ts < t.ts || runs.indexOf(o) < runs.indexOf(t)))).filter((t) => t.dur > over * 1000)
    .sort((a, b) => b.dur - a.dur).slice(0, count);
  // The app's navigation, where the page's clock starts.
  const navEvent = events.find((e) => e.name === 'navigationStart' && `${e.pid}:${e.tid}` === main &&
    /\/index\.html/.test((e.args && e.args.data && e.args.data.documentLoaderURL) || ''));
  const nav = navEvent ? navEvent.ts : 0;

  // Samples of the main thread's CPU profile, on the trace's clock.
  const nodes = new Map(), samples = [], clocks = new Map();
  for (const e of events) {
    if (e.name === 'Profile' && `${e.pid}:${e.tid}` === main) clocks.set(e.id, e.args.data.startTime);
  }
  for (const e of events) {
    const p = e.name === 'ProfileChunk' && clocks.has(e.id) && e.args.data.cpuProfile;
    if (!p) continue;
    for (const n of p.nodes || []) nodes.set(`${e.id}:${n.id}`, {...n, parent: n.parent === undefined ? undefined : `${e.id}:${n.parent}`});
    const deltas = e.args.data.timeDeltas || [];
    let clock = clocks.get(e.id);
    (p.samples || []).forEach((id, i) => {
      clock += deltas[i] || 0;
      samples.push([clock, `${e.id}:${id}`]);
    });
    clocks.set(e.id, clock);
  }
  const label = (f) => `${shortName(f.functionName)} ${f.url ? path.basename(f.url) : ''}${f.url && !f.url.endsWith('.wasm') ? ':' + (f.lineNumber + 1) : ''}`.trim();
  const skip = new Set(['(idle)', '(program)', '(root)', '(garbage collector)']);
  const WRAPPERS = new Set(['RunTask', 'ThreadControllerImpl::RunTask', 'BlinkScheduler_PerformMicrotaskCheckpoint', 'RunMicrotasks',
    'v8.callFunction', 'V8.RunMicrotasks']);
  const within = (inner, outer) => inner !== outer && inner.ts >= outer.ts && inner.ts + inner.dur <= outer.ts + outer.dur;
  return tasks.map((t) => {
    const inside = onMain.filter((e) => within(e, t));
    const kids = (p) => inside.filter((e) => within(e, p) && !inside.some((q) => q !== e && within(q, p) && within(e, q)));
    const expand = (e) => (WRAPPERS.has(e.name) ? kids(e).flatMap(expand) : [e]);
    const children = kids(t).flatMap(expand).sort((x, y) => y.dur - x.dur).slice(0, 6)
      .map((e) => ({name: e.name, ms: e.dur / 1000, what: e.args && e.args.data && (e.args.data.url || e.args.data.functionName || '')}));
    // Self time by function, and time with the function on the stack.
    const self = new Map(), total = new Map();
    let sampled = 0;
    for (const [ts, id] of samples) {
      if (ts < t.ts || ts > t.ts + t.dur) continue;
      const n = nodes.get(id);
      if (!n || skip.has(n.callFrame.functionName)) continue;
      sampled++;
      const k = label(n.callFrame);
      self.set(k, (self.get(k) || 0) + 1);
      const seen = new Set();
      for (let m = n; m; m = nodes.get(m.parent)) if (!skip.has(m.callFrame.functionName)) seen.add(label(m.callFrame));
      for (const f of seen) total.set(f, (total.get(f) || 0) + 1);
    }
    const top = (m, k) => [...m].sort((x, y) => y[1] - x[1]).slice(0, k).map(([fn, c]) => ({fn, share: c / (sampled || 1)}));
    return {ms: t.dur / 1000, at: nav ? (t.ts - nav) / 1000 : null, children, self: top(self, 8), total: top(total, 14)};
  });
}
