// The page's input, handed to the program as it comes: the canvas's mouse and touch events
// (default prevented), the game's keys unless a browser's shortcut (Ctrl, Alt, Meta) and only
// those (the program's list), gamepads (pads.js), focus, visibility, and the canvas's size as
// it is shown.
import {canvas, onFit} from './layout.js';
import {callProgram, heard, toHost} from './link.js';
import {listenToPads} from './pads.js';

let keys = null;

// The keys and codes the game takes, as the program lists them. Each name ends with a line's
// end: no empty name is listed (a phone's keyboard sends keys with an empty code).
heard.keys = (list) => {
  const names = (part) => new Set(part.split('\n').filter((name) => name !== ''));
  const [byKey, byCode] = list.split('\n\n');
  keys = {keys: names(byKey), codes: names(byCode)};
};

// The canvas as it is shown, for the program's drawing buffer.
const sendBox = () => {
  const box = canvas.getBoundingClientRect();
  toHost({box: [box.width, box.height, window.devicePixelRatio || 1]});
};

// Positions in CSS pixels from the canvas's corner, with the canvas's size shown.
const onCanvas = (e) => {
  const box = canvas.getBoundingClientRect();
  return [e.clientX - box.left, e.clientY - box.top, box.width, box.height];
};
const modifiers = (e) => (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0);

// The page's Sound button: the game's M key.
export const pressMute = () => callProgram('key', 'm', 'KeyM', 0);

export const listen = () => {
  const mouse = (action) => (e) => {
    e.preventDefault();
    callProgram('mouse', action, e.button, e.buttons, modifiers(e), ...onCanvas(e));
  };
  canvas.addEventListener('mousedown', mouse(0));
  canvas.addEventListener('mouseup', mouse(1));
  canvas.addEventListener('mousemove', mouse(2));
  // Taken, a touch sends no mouse events of its own after the finger lifts. A busy page may
  // get a touch the browser no longer lets it take (not cancelable): asking logs an error.
  const touch = (phase) => (e) => {
    if (e.cancelable) e.preventDefault();
    for (const t of e.changedTouches) callProgram('touch', phase, t.identifier, modifiers(e), ...onCanvas(t));
  };
  const options = {passive: false};
  canvas.addEventListener('touchstart', touch(0), options);
  canvas.addEventListener('touchmove', touch(1), options);
  canvas.addEventListener('touchend', touch(2), options);
  canvas.addEventListener('touchcancel', touch(2), options);
  // Tab moves the focus between the canvas and the page's buttons: the game has no use for it,
  // and kept from the browser it would shut a keyboard's player in.
  const taken = (e) => keys && e.key !== 'Tab' && (keys.keys.has(e.key) || keys.codes.has(e.code));
  window.addEventListener('keydown', (e) => {
    if (e.repeat || !taken(e)) return;
    callProgram('key', e.key, e.code, modifiers(e));
    if (!(e.ctrlKey || e.altKey || e.metaKey)) e.preventDefault();
  }, true);
  // A held key moves the crosshair until it is let go.
  window.addEventListener('keyup', (e) => {
    if (taken(e)) callProgram('key_up', e.key, e.code);
  }, true);
  window.addEventListener('focus', () => callProgram('focus', 1), true);
  window.addEventListener('blur', () => callProgram('focus', 0), true);
  document.addEventListener('visibilitychange', () => callProgram('hidden', document.hidden ? 1 : 0));
  listenToPads((connected) => {
    document.getElementById('stage').classList.toggle('pad', connected);
  });
  new ResizeObserver(sendBox).observe(canvas);
  onFit(sendBox);
  sendBox();
};
