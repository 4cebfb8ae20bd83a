// What the page's tests read and ask (window.chainballsPage, the page's one global): the
// load's moments, the main loop's figures and a fresh count of them, the layout's rules, the
// build, what sounds, and the tune composed once more while the game runs (its size).
import {BUILD} from './facts.js';
import {layout, pickScale} from './layout.js';
import {soundFigures} from './sound.js';

// The load's moments (performance.now()), by name, and where the game runs (`host`).
export const times = {};

export const figures = {
  load: times,
  // [frames, their total ms, the worst ms] inside the main loop, once it runs.
  frames: null,
  // The program's WebAssembly memory in bytes, with the frames' figures.
  memory: 0,
  // [width, height] of the canvas's drawing buffer as the program set it last.
  buffer: null,
  // Set by the link to the game's host.
  resetFrames: () => {},
  layout,
  pickScale,
  build: BUILD.id,
  sound: soundFigures,
  // Set by the load.
  composeTune: null,
};
window.chainballsPage = figures;
