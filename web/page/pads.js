// Gamepads, read on the page (a worker has no navigator.getGamepads): polled once a frame
// while one is connected and the page is shown, and only a change handed to the program
// (chainballs_pad: index, connected, the standard mapping's buttons as bits, the left stick).
import {callProgram} from './link.js';

const told = new Map();  // index -> the state last handed over, as a string
let polling = false;
let onPads = () => {};

// Two decimals: a stick's noise at rest is no change.
const stick = (value) => Math.round((Number.isFinite(value) ? value : 0) * 100) / 100;

const stateOf = (pad) => {
  let bits = 0;
  pad.buttons.forEach((button, i) => {
    if (i < 32 && button.pressed) bits |= 1 << i;
  });
  return [bits >>> 0, stick(pad.axes[0]), stick(pad.axes[1])];
};

const poll = () => {
  if (document.hidden) {
    polling = false;
    return;
  }
  const seen = new Set();
  for (const pad of navigator.getGamepads()) {
    if (!pad || !pad.connected) continue;
    seen.add(pad.index);
    const state = stateOf(pad);
    const key = state.join(' ');
    if (told.get(pad.index) !== key) {
      told.set(pad.index, key);
      callProgram('pad', pad.index, 1, ...state);
    }
  }
  for (const index of [...told.keys()]) {
    if (seen.has(index)) continue;
    told.delete(index);
    callProgram('pad', index, 0, 0, 0, 0);
  }
  onPads(seen.size > 0);
  polling = seen.size > 0;
  if (polling) requestAnimationFrame(poll);
};

const start = () => {
  if (polling || document.hidden) return;
  polling = true;
  requestAnimationFrame(poll);
};

// shown(connected): whether a pad is there now, for the how-to's words.
export const listenToPads = (shown) => {
  if (typeof navigator.getGamepads !== 'function') return;
  onPads = shown;
  window.addEventListener('gamepadconnected', start);
  window.addEventListener('gamepaddisconnected', start);
  document.addEventListener('visibilitychange', start);
  start();
};
