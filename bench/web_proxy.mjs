// A TCP proxy on loopback that plays a slow network: every byte each way
// waits for its turn on one shared link of the given bandwidth, then for
// half the round trip. Unlike the browser's own network emulation, which
// applies to one page's requests only, it slows everything that asks the
// server: the page, its service worker's install, a second tab.
//
// A new connection waits one round trip before its first byte goes up, as
// a TCP handshake makes it wait on a real link (a loopback one has none), so
// that a page that opens four connections pays for them.
//
// It also counts the bytes that went down (headers included), so that a
// run can say what it downloaded in all, the service worker's share too.
import net from 'node:net';

const PIECE = 4096;  // bytes sent at once: small, so that connections interleave

// `network` is {latency (ms, round trip), down, up (bytes/s)}, or null for a
// link that only counts. `acceptEncoding` replaces the browser's, to see
// what a visit costs in gzip where the browser would take brotli.
export async function throttlingProxy(targetPort, network, {acceptEncoding = null} = {}) {
  const lanes = {down: {free: 0, rate: network && network.down}, up: {free: 0, rate: network && network.up}};
  const counted = {down: 0, up: 0, encodings: new Set(), lastByte: 0};
  const sockets = new Set();

  // Queues `buf` for `to`, in order, after the bytes already on the lane.
  const pass = (lane, to, queue, buf, onIdle) => {
    if (lane === lanes.down) {
      counted.down += buf.length;
      counted.lastByte = performance.now();
    } else {
      const text = buf.toString('latin1');
      const m = /^accept-encoding:[ \t]*(.*?)\r$/im.exec(text);
      if (m && acceptEncoding) buf = Buffer.from(text.replace(m[0], `Accept-Encoding: ${acceptEncoding}\r`), 'latin1');
      counted.up += buf.length;
      if (m) counted.encodings.add(acceptEncoding || m[1].trim());
    }
    if (!network) {
      to.write(buf);
      return;
    }
    for (let i = 0; i < buf.length; i += PIECE) {
      const piece = buf.subarray(i, i + PIECE);
      const now = performance.now();
      lane.free = Math.max(now, lane.free) + (piece.length / lane.rate) * 1000;
      queue.items.push([Math.max(lane.free, queue.opened) + network.latency / 2, piece]);
    }
    pump(to, queue, onIdle);
  };
  const pump = (to, queue, onIdle) => {
    if (queue.timer) return;
    const next = () => {
      queue.timer = null;
      const now = performance.now();
      while (queue.items.length && queue.items[0][0] <= now) {
        const [, piece] = queue.items.shift();
        if (piece === null) to.end();
        else if (!to.destroyed) to.write(piece);
      }
      if (queue.items.length) queue.timer = setTimeout(next, Math.max(0, queue.items[0][0] - performance.now()));
      else if (onIdle) onIdle();
    };
    next();
  };
  // An end goes after the bytes before it.
  const end = (to, queue) => {
    if (!network) return to.end();
    queue.items.push([queue.items.length ? queue.items[queue.items.length - 1][0] : performance.now(), null]);
    pump(to, queue);
  };

  const server = net.createServer((client) => {
    const upstream = net.connect(targetPort, '127.0.0.1');
    sockets.add(client);
    sockets.add(upstream);
    // (The handshake: nothing goes up before a round trip has passed.)
    const opened = performance.now() + (network ? network.latency : 0);
    const toServer = {items: [], timer: null, opened}, toClient = {items: [], timer: null, opened: 0};
    client.on('data', (b) => pass(lanes.up, upstream, toServer, b));
    upstream.on('data', (b) => pass(lanes.down, client, toClient, b));
    // A side that closes has its peer ended once the bytes already on the
    // way have arrived.
    let upstreamDone = false;
    client.on('end', () => end(upstream, toServer));
    const upstreamEnd = () => {
      if (!upstreamDone) end(client, toClient);
      upstreamDone = true;
    };
    upstream.on('end', upstreamEnd);
    upstream.on('close', upstreamEnd);
    const close = () => {
      for (const q of [toServer, toClient]) clearTimeout(q.timer);
      client.destroy();
      upstream.destroy();
      sockets.delete(client);
      sockets.delete(upstream);
    };
    client.on('error', close);
    upstream.on('error', close);
    client.on('close', close);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {
    port: server.address().port,
    counted,
    reset: () => {
      counted.down = counted.up = 0;
      counted.encodings.clear();
    },
    close: () => new Promise((r) => {
      for (const s of sockets) s.destroy();
      server.close(() => r());
    }),
  };
}
