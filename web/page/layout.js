// The field at the largest size of the game's shape on whole device pixels, with the page's
// controls below or beside it, whichever leaves the larger field.
import {CLIENT_W, CLIENT_H, SCALES} from './facts.js';

// Room the controls need below the field (a row of buttons) or beside it (a column).
const SIDE_BELOW = 60;
const SIDE_BESIDE = 128;
// The widest the text beside the field grows.
const SIDE_MAX_WIDTH = 320;

// The field's size in CSS pixels for a stage of w x h at the given pixel ratio: whole device
// pixels, the game's shape, and the arrangement that leaves the larger field.
export const layout = (w, h, ratio) => {
  const below = Math.min(w, (h - SIDE_BELOW) * CLIENT_W / CLIENT_H);
  const beside = Math.min(w - SIDE_BESIDE, h * CLIENT_W / CLIENT_H);
  const row = beside > below;
  const deviceW = Math.max(1, Math.floor((row ? beside : below) * ratio));
  const deviceH = Math.max(1, Math.floor(deviceW * CLIENT_H / CLIENT_W));
  return {row, width: deviceW / ratio, height: deviceH / ratio};
};

// The pictures' scale: the smallest whose pictures have as many device pixels as the field,
// as far as the build has them (pictures are scaled down, never up).
export const pickScale = (cssWidth, ratio) => {
  const wanted = Math.ceil(cssWidth * ratio / CLIENT_W);
  return Math.min(SCALES[SCALES.length - 1], Math.max(SCALES[0], wanted));
};

const stage = document.getElementById('stage');
const field = document.getElementById('field');
let canvas = document.getElementById('canvas');
const side = document.getElementById('side');
const text = document.getElementById('text');

// Upright on a touch screen the thumb reaches the bottom of the screen best.
const touchScreen = window.matchMedia('(pointer: coarse)');

// The safe area: the stage less its padding, which the stylesheet sets to the insets a notch,
// rounded corners or a home bar take (env(safe-area-inset-*)).
const safeArea = () => {
  const box = stage.getBoundingClientRect();
  const style = getComputedStyle(stage);
  const pad = (side) => parseFloat(style[`padding${side}`]) || 0;
  const left = pad('Left'), top = pad('Top');
  return {left, top, width: Math.max(0, box.width - left - pad('Right')),
          height: Math.max(0, box.height - top - pad('Bottom'))};
};

// Sizes the field and places it with its side in the safe area, on whole device pixels: a
// canvas between device pixels would be resampled, and soft. Beside or below the field the
// side is centred with it; upright on a touch screen the field lies at the bottom, the side
// above it.
export const fit = () => {
  const area = safeArea();
  const {width: w, height: h} = area;
  const ratio = window.devicePixelRatio || 1;
  const place = layout(w, h, ratio);
  // Offsets from the stage's edge, on whole device pixels, never into an inset.
  const snapX = (v) => Math.ceil((area.left + Math.max(0, v)) * ratio - 0.001) / ratio;
  const snapY = (v) => Math.ceil((area.top + Math.max(0, v)) * ratio - 0.001) / ratio;
  const thumb = !place.row && touchScreen.matches;
  stage.className = place.row ? 'row' : thumb ? 'col thumb' : 'col';
  field.style.width = `${place.width}px`;
  field.style.height = `${place.height}px`;
  let left, top;
  if (place.row) {
    const sideWidth = Math.min(w - place.width, SIDE_MAX_WIDTH);
    left = snapX((w - place.width - sideWidth) / 2);
    top = snapY((h - place.height) / 2);
    Object.assign(side.style, {left: `${left + place.width}px`, top: `${top}px`, width: `${sideWidth}px`,
                               height: `${place.height}px`});
  } else if (thumb) {
    left = snapX((w - place.width) / 2);
    top = Math.floor((area.top + h - place.height) * ratio + 0.001) / ratio;
    Object.assign(side.style, {left: `${left}px`, top: `${area.top}px`, width: `${place.width}px`,
                               height: `${Math.max(0, top - area.top)}px`});
    // Too little room for every line: the hints go whole rather than cut through a line.
    if (text.scrollHeight > text.clientHeight + 1) stage.classList.add('tight');
  } else {
    // The side's own height, as long as the room below the field allows.
    side.style.width = `${place.width}px`;
    side.style.height = 'auto';
    const sideHeight = Math.min(side.scrollHeight, h - place.height);
    left = snapX((w - place.width) / 2);
    top = snapY((h - place.height - sideHeight) / 2);
    Object.assign(side.style, {left: `${left}px`, top: `${top + place.height}px`,
                               height: `${Math.max(0, area.top + h - top - place.height)}px`});
  }
  field.style.left = `${left}px`;
  field.style.top = `${top}px`;
  for (const heard of fitted) heard();
  return place;
};

// Told after every layout: the canvas's size or the pixel ratio may be new.
const fitted = [];
export const onFit = (heard) => fitted.push(heard);

// The canvas's element replaced by a new one (a canvas handed to a worker cannot be drawn on
// from the page again).
export const replaceCanvas = (fresh) => {
  canvas = fresh;
};

// A new pixel ratio (a window moved to another screen, zoom) comes without a resize sometimes.
const watchRatio = () => {
  const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
  query.addEventListener('change', () => {
    fit();
    watchRatio();
  }, {once: true});
};

// Lays the page out now and on every change of size, rotation, full screen or pixel ratio;
// returns the first placing.
export const startLayout = () => {
  window.addEventListener('resize', fit);
  window.addEventListener('orientationchange', fit);
  touchScreen.addEventListener('change', fit);
  document.addEventListener('fullscreenchange', fit);
  document.addEventListener('webkitfullscreenchange', fit);
  // The stage's size, and the lines beside the field as the game and the page fill them.
  const observer = new ResizeObserver(() => fit());
  for (const box of [stage, ...text.children]) observer.observe(box);
  watchRatio();
  // No menus, selections or zoom gestures on the field.
  field.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('gesturestart', (e) => e.preventDefault());
  return fit();
};

export {canvas};
