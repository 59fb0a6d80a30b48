// The frame loop: an engine frame at most every 1/clk_target_fps() seconds,
// driven by the display's animation frames, with the turning pictures drawn
// in every display frame between. `frameCount` is the number of engine
// frames run so far.

import {app, guard} from './core.js';
import {drawSpinning} from './ops.js';

let lastRun = 0, due = 0, frames = 0;

export function frameCount() {
  return frames;
}

// The skipped display frames cost one call.
function tick(now) {
  if (!app.running) return;
  requestAnimationFrame(tick);
  drawSpinning(now);
  const interval = 1000 / app.M._clk_target_fps();
  let seconds;
  if (lastRun === 0) {
    due = now;
    seconds = interval / 1000;
  } else {
    if (now + 1 < due) return;  // 1 ms of slack for the display's jitter
    seconds = Math.min((now - lastRun) / 1000, 0.1);
  }
  due += interval;
  if (due <= now) due = now + interval;
  lastRun = now;
  frames++;
  guard(() => app.M._clk_frame(seconds));
}

export function startFrames() {
  requestAnimationFrame(tick);
}
