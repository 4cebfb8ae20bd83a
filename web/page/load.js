// The load, in its order: what the browser must have (before anything large is downloaded),
// the downloads with their progress, the tune kept or composed meanwhile, then the program,
// handed to its host (link.js) once its files are in and proven.
import {BUILD, CLIENT_H, CLIENT_W, WEBGL} from './facts.js';
import {canvas, fit, pickScale} from './layout.js';
import {downloadFailed, fail, failUnexpectedly, hasFailed, markStarted, note, showStatus} from './lines.js';
import {DownloadError, bytesOf, download, downloadData, filesFor, isKept, kept, progress} from './downloads.js';
import {keepForOffline, playKeptBuild} from './update.js';
import {enableControls} from './controls.js';
import {keptLevel} from './play.js';
import {canSound} from './sound.js';
import {TUNE, joinTune, tuneFor} from './music.js';
import {figures, times} from './figures.js';
import {heard, startHost, toHost} from './link.js';
import {listen} from './input.js';

const TOO_OLD = 'This browser is too old for chainballs. Try a current Chrome, Firefox, Safari or Edge.';
const NO_WEBGL2 = 'chainballs needs WebGL 2, which this browser has not got or has switched off. ' +
                  'Turn on hardware acceleration in its settings, or try a current Chrome, Firefox, Safari or Edge.';
const CANNOT_START = 'chainballs could not start in this browser. Try a current Chrome, Firefox, Safari or Edge.';

// ---- Progress ----

let composing = false;
const bar = document.querySelector('#bar > div');
const megabytes = (n) => (n / 1e6).toFixed(1);

const showProgress = () => {
  if (hasFailed()) return;
  const {total, received} = progress;
  const part = total > 0 ? Math.min(1, received / total) : 0;
  bar.style.width = `${(100 * part).toFixed(1)}%`;
  showStatus(received < total ? `Loading… ${megabytes(received)} of ${megabytes(total)} MB`
                              : composing ? 'Composing the music…' : 'Starting…');
};
progress.onChange = showProgress;

// The page's frames while it loads: the longest gap between two of them while the tune is
// composed, and otherwise (the figures of the page's tests).
const watchFrames = () => {
  let last = performance.now();
  times.longestPageFrameWhileComposing = times.longestPageFrameOtherwise = 0;
  const frame = (now) => {
    const key = composing ? 'longestPageFrameWhileComposing' : 'longestPageFrameOtherwise';
    times[key] = Math.max(times[key], now - last);
    last = now;
    if ((!times.firstFrame || composing) && !hasFailed()) requestAnimationFrame(frame);
  };
  frame(last);
};

// ---- The game, as its host tells ----

// Once the service worker has the whole game kept, the browser is asked to keep it for good;
// where it could not be kept and no older build plays offline, the player hears it.
const heardOfKeeping = (said) => {
  if (said.kept) {
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  } else if (!said.older) {
    note(said.why === 'quota' ? 'This browser has no room to keep chainballs, so the next visit needs the network.'
                              : 'chainballs could not be kept on this device, so the next visit needs the network.');
  }
};

// The program's first frame is on the screen.
heard.shown = () => {
  if (times.firstFrame) return;
  markStarted();
  times.firstFrame = performance.now();
  document.getElementById('loading').hidden = true;
  fit();
  enableControls();
  keepForOffline(heardOfKeeping);
};
heard.instantiated = () => {
  times.instantiated = performance.now();
};
heard.runtimeReady = () => {
  times.runtimeReady = performance.now();
};
heard.frames = (count, totalMs, worstMs, memoryBytes) => {
  figures.frames = [count, totalMs, worstMs];
  figures.memory = memoryBytes;
};
heard.buffer = (w, h) => {
  figures.buffer = [w, h];
};
heard.failed = () => fail(CANNOT_START);
heard.aborted = failUnexpectedly;

// ---- The program ----

const startGame = (files, tune) => {
  if (hasFailed()) return;
  const {scale} = files.data;
  times.downloaded = performance.now();
  // The program compiled while the rest downloads (off the page's thread), instantiated by
  // the host.
  files.wasm.then((wasm) => {
    if (hasFailed()) return;
    listen();
    const facts = {scale, noHover: window.matchMedia('(hover: none)').matches, keptLevel: keptLevel(),
                   sound: canSound()};
    // The downloaded files go to the host, not copied: the page has kept them already.
    toHost({start: {facts, wasm, program: files.program, loader: files.data.loader, data: files.data.data}},
           [files.program, files.data.loader, files.data.data]);
    joinTune(tune);
  }, (why) => {
    console.error(why);
    fail(CANNOT_START);
  });
};

// The drawing buffer at the size the canvas is shown in device pixels, as the program keeps
// it, before any context is made: a live context resized costs a new buffer.
const sizeCanvas = (scale) => {
  const box = canvas.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  const [w, h] = box.width > 0 && box.height > 0 ? [Math.round(box.width * ratio), Math.round(box.height * ratio)]
                                                 : [CLIENT_W * scale, CLIENT_H * scale];
  if (canvas.width !== w) canvas.width = w;
  if (canvas.height !== h) canvas.height = h;
  figures.buffer = [w, h];
};

export const load = async (firstPlace) => {
  times.script = performance.now();
  const scale = pickScale(firstPlace.width, window.devicePixelRatio || 1);
  if (typeof WebAssembly !== 'object') {
    fail(TOO_OLD);
    return;
  }
  // At once: the slow steps (the context, the downloads) are off the page's thread.
  sizeCanvas(scale);
  // The kept tune is read and proven beside the rest: the first frame does not wait for it.
  const keptTune = kept(TUNE, 'tune');
  progress.total = bytesOf(filesFor(scale, !await isKept(TUNE)));
  showProgress();
  watchFrames();
  // Every file is needed: one that cannot arrive is said at once.
  // (An older build kept whole plays instead, where there is one.)
  const failed = (failure) => playKeptBuild().then((going) => going || downloadFailed(failure));
  let script;
  try {
    script = await download(BUILD.program.host, {priority: 'high'});
  } catch (failure) {
    failed(failure);
    return;
  }
  let drawable = false;
  try {
    drawable = await startHost(script, WEBGL);
  } catch (why) {
    console.error(why);
  }
  times.checked = performance.now();
  if (!drawable) {
    fail(NO_WEBGL2);
    return;
  }
  const tune = keptTune.then((bytes) => tuneFor(bytes, (on) => {
    composing = on;
    showProgress();
  }));
  // A tune the composer could not make leaves the game silent, not stopped.
  tune.catch((failure) => {
    if (failure instanceof DownloadError) failed(failure);
  });
  const wasm = download(BUILD.program.binary);
  // Compiled once its bytes are in (and checked).
  const compiled = wasm.then((bytes) => WebAssembly.compile(bytes));
  compiled.catch(() => {});
  Promise.all([download(BUILD.program.script), wasm, downloadData(scale)])
    .then(([program, , data]) => startGame({program, wasm: compiled, data}, tune), failed);
};
