// Medians and spreads of the runs, and figures as text.

// ---- statistics ----

export function quantile(sorted, q) {
  if (!sorted.length) return NaN;
  const k = (sorted.length - 1) * q, lo = Math.floor(k), hi = Math.ceil(k);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (k - lo);
}

export function stats(values) {
  const v = values.filter((x) => typeof x === 'number' && Number.isFinite(x)).sort((a, b) => a - b);
  return {n: v.length, median: quantile(v, 0.5), p10: quantile(v, 0.1), p90: quantile(v, 0.9), min: v[0], max: v[v.length - 1],
    mean: v.reduce((s, x) => s + x, 0) / v.length};
}

// ---- figures as text ----

export const f1 = (x) => (Number.isFinite(x) ? x.toFixed(x >= 100 ? 0 : 1) : '–');
export const f3 = (x) => (Number.isFinite(x) ? x.toFixed(3) : '–');
export const spread = (s) => `${f1(s.median)} (${f1(s.p10)}–${f1(s.p90)})`;
export const mib = (b) => (b / 1048576).toFixed(2) + ' MiB';
export const kib = (b) => `${(b / 1024).toFixed(1)} KiB`;
export const ratio = (a, b) => a.median / b.median;
export const pct = (x, digits = 0) => `${(x * 100).toFixed(digits)}%`;
