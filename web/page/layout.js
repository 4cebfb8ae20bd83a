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
const canvas = document.getElementById('canvas');
const side = document.getElementById('side');

// Sizes the field and centres it with its side on the stage, on whole device pixels: a
// canvas between device pixels would be resampled, and soft.
export const fit = () => {
  const box = stage.getBoundingClientRect();
  const {width: w, height: h} = box;
  const ratio = window.devicePixelRatio || 1;
  const place = layout(w, h, ratio);
  const snap = (v) => Math.round(Math.max(0, v) * ratio) / ratio;
  stage.className = place.row ? 'row' : 'col';
  field.style.width = `${place.width}px`;
  field.style.height = `${place.height}px`;
  let left, top;
  if (place.row) {
    const sideWidth = Math.min(w - place.width, SIDE_MAX_WIDTH);
    left = snap((w - place.width - sideWidth) / 2);
    top = snap((h - place.height) / 2);
    Object.assign(side.style, {left: `${left + place.width}px`, top: `${top}px`, width: `${sideWidth}px`,
                               height: `${place.height}px`});
  } else {
    // The side's own height, as long as the room below the field allows.
    side.style.width = `${place.width}px`;
    side.style.height = 'auto';
    const sideHeight = Math.min(side.scrollHeight, h - place.height);
    left = snap((w - place.width) / 2);
    top = snap((h - place.height - sideHeight) / 2);
    Object.assign(side.style, {left: `${left}px`, top: `${top + place.height}px`,
                               height: `${Math.max(0, h - top - place.height)}px`});
  }
  field.style.left = `${left}px`;
  field.style.top = `${top}px`;
  return place;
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
  document.addEventListener('fullscreenchange', fit);
  document.addEventListener('webkitfullscreenchange', fit);
  new ResizeObserver(() => fit()).observe(stage);
  watchRatio();
  // No menus, selections or zoom gestures on the field.
  field.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('gesturestart', (e) => e.preventDefault());
  return fit();
};

export {canvas};
