// The page's start: what the browser must have, the downloads with their progress, the tune
// composed meanwhile, then the program with `Module.page`, the page's side of the contract
// with the program (web/page_library.js reads it).
import {BUILD, CLIENT_H, CLIENT_W, TUNE_FILE, WEBGL} from './facts.js';
import {canvas, fit, layout, pickScale, startLayout} from './layout.js';
import {fail, failUnexpectedly, hasFailed, markStarted, report, showStatus, watchErrors} from './lines.js';
import {DownloadError, download, downloadData, filesFor, keep, kept, progress} from './downloads.js';
import {composeTune} from './compose.js';
import {enableControls, showEnded, showMuted, startControls} from './controls.js';
import {forgetLevel, keepLevel, keptLevel, showScore} from './play.js';

// The load's moments and the page's longest frames, for the page's tests.
const times = {};
window.chainballsLoad = times;
let composing = false;

// ---- What this browser must have, before anything large is downloaded ----

// The check makes the program's own context on its canvas, with the program's attributes: a
// canvas hands out the context it has, so the program's request later costs nothing, and
// making a context is one of the slowest steps of the start.
const hasWebGL2 = () => {
  try {
    return !!canvas.getContext('webgl2', WEBGL);
  } catch {
    return false;
  }
};

const missing = () => {
  if (typeof WebAssembly !== 'object') {
    return 'This browser is too old for chainballs. Try a current Chrome, Firefox, Safari or Edge.';
  }
  if (!hasWebGL2()) {
    return 'chainballs needs WebGL 2, which this browser has not got or has switched off. ' +
           'Turn on hardware acceleration in its settings, or try a current Chrome, Firefox, Safari or Edge.';
  }
  return null;
};

// ---- Progress ----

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

const couldNotDownload = (failure) => {
  console.error(failure);
  const file = failure instanceof DownloadError ? failure.file : 'the game';
  fail(`Could not download ${file}${navigator.onLine === false ? ' (this device is offline)' : ''}, ` +
       'reload to try again.');
};

// ---- The game ----

const gameStarted = (now) => {
  markStarted();
  times.firstFrame = now;
  document.getElementById('loading').hidden = true;
  fit();
  enableControls();
  if (navigator.serviceWorker && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn(`chainballs: no offline copy: ${e}`));
  }
};

// The page's frames while it loads: the longest gap between two of them while the tune is
// composed, and otherwise (the figures of the page's tests).
const watchFrames = () => {
  let last = performance.now();
  times.longestPageFrameWhileComposing = times.longestPageFrameOtherwise = 0;
  const frame = (now) => {
    const key = composing ? 'longestPageFrameWhileComposing' : 'longestPageFrameOtherwise';
    times[key] = Math.max(times[key], now - last);
    last = now;
    if (window.chainballsFrames && !times.firstFrame) gameStarted(now);
    if ((!times.firstFrame || composing) && !hasFailed()) requestAnimationFrame(frame);
  };
  frame(last);
};

const runScript = (bytes) => new Promise((resolve, reject) => {
  const script = document.createElement('script');
  script.src = URL.createObjectURL(new Blob([bytes], {type: 'text/javascript'}));
  script.onload = resolve;
  script.onerror = reject;
  document.body.appendChild(script);
});

const isPicture = (name) => /\.(png|jpe?g)$/i.test(name);

// The browser decodes a packaged picture into a canvas, where the program finds it by name.
// It runs before emscripten's own picture plugin, which it follows but for the canvas: the
// program reads every picture back, and a canvas kept for reading is not on the GPU, where
// each read-back would cost tens of milliseconds.
const picturePlugin = (program) => ({
  canHandle: isPicture,
  handle: (bytes, name, onload, onerror) => {
    const type = /\.png$/i.test(name) ? 'image/png' : 'image/jpeg';
    const url = URL.createObjectURL(new Blob([bytes], {type}));
    const img = new Image();
    img.onload = () => {
      URL.revokeObjectURL(url);
      const picture = document.createElement('canvas');
      picture.width = img.width;
      picture.height = img.height;
      picture.getContext('2d', {willReadFrequently: true}).drawImage(img, 0, 0);
      program.preloadedImages[name] = picture;
      onload(bytes);
    };
    img.onerror = () => {
      URL.revokeObjectURL(url);
      onerror();
    };
    img.src = url;
  },
});

// The game starts once the tune is in its data folder, where it reads it (TUNE_FILE).
const holdForTune = (program, tune) => {
  program.addRunDependency('tune');
  tune.then((wav) => {
    const slash = TUNE_FILE.lastIndexOf('/');
    program.FS_createPath('/', TUNE_FILE.slice(0, slash), true, true);
    program.FS_createDataFile(`/${TUNE_FILE.slice(0, slash)}`, TUNE_FILE.slice(slash + 1), new Uint8Array(wav),
                              true, false, true);
  }, (why) => {
    console.warn(`chainballs: the tune could not be composed: ${why}`);
  }).then(() => {
    times.tuneIn = performance.now();
    program.removeRunDependency('tune');
  });
};

// The page's side of the contract with the program (web/page_library.js).
const pageFor = (scale) => ({
  // The scale of the pictures downloaded.
  scale,
  webgl: WEBGL,
  // No hover (a touch screen): the game shows its bar at full size from the start.
  noHover: window.matchMedia('(hover: none)').matches,
  report,
  muted: showMuted,
  // The exit button ends the game: a reload, or Play again, starts at the first level.
  ended: () => {
    forgetLevel();
    showEnded();
  },
  score: showScore,
  level: keepLevel,
  keptLevel: keptLevel(),
  // The main loop's figures; true asks the program to count afresh.
  frames: (count, totalMs, worstMs) => {
    window.chainballsFrames = [count, totalMs, worstMs];
    if (!window.chainballsResetFrames) return false;
    window.chainballsResetFrames = false;
    return true;
  },
});

const startGame = (files, tune) => {
  if (hasFailed()) return;
  const {scale} = files.data;
  canvas.width = CLIENT_W * scale;
  canvas.height = CLIENT_H * scale;
  times.downloaded = performance.now();
  const program = {
    canvas,
    page: pageFor(scale),
    // The game reads the tune itself; the pictures are decoded by the browser as they load.
    noAudioDecoding: true,
    wasmBinary: files.wasm,
    getPreloadedPackage: () => files.data.data,
    onRuntimeInitialized: () => {
      times.runtimeReady = performance.now();
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => {
      console.error(what);
      failUnexpectedly();
    },
  };
  program.preloadPlugins = [picturePlugin(program)];
  program.preRun = [() => holdForTune(program, tune)];
  // emscripten's program and the data's loader find their settings in the global `Module`.
  window.Module = program;
  runScript(files.data.loader).then(() => runScript(files.program)).catch(() => {
    fail('chainballs could not start in this browser; reload the page to try again.');
  });
};

// ---- Start ----

// The composed tune, as this build keeps it.
const TUNE = 'tune.wav';

// The tune: kept from an earlier visit, else composed while the rest downloads (the composer
// first: composing takes a while) and then kept, so a later start, offline or on a line that
// hardly answers, skips the wait.
const tuneFor = (kept) => {
  if (kept) return Promise.resolve(kept);
  return Promise.all([download('tune.js', {priority: 'high'}), download('tune.wasm', {priority: 'high'})])
    .then(([script, composer]) => {
      times.composeStart = performance.now();
      composing = true;
      const done = () => {
        composing = false;
        times.composeEnd = performance.now();
        showProgress();
      };
      const composed = composeTune(script, composer);
      composed.then((wav) => {
        keep(TUNE, wav);
        done();
      }, done);
      return composed;
    });
};

const load = async (firstPlace) => {
  times.script = performance.now();
  const lacking = missing();
  times.checked = performance.now();
  if (lacking) {
    fail(lacking);
    return;
  }
  const scale = pickScale(firstPlace.width, window.devicePixelRatio || 1);
  const keptTune = await kept(TUNE);
  const files = filesFor(scale).filter((name) => !keptTune || !name.startsWith('tune.'));
  progress.total = files.reduce((sum, name) => sum + (BUILD.files[name] || 0), 0);
  showProgress();
  watchFrames();
  const tune = tuneFor(keptTune);
  // Every file is needed: one that cannot arrive is said at once. A tune the composer could
  // not make leaves the game silent, not stopped.
  tune.catch((failure) => {
    if (failure instanceof DownloadError) couldNotDownload(failure);
  });
  Promise.all([download('chainballs.js'), download('chainballs.wasm'), downloadData(scale)])
    .then(([program, wasm, data]) => startGame({program, wasm, data}, tune), couldNotDownload);
};

watchErrors();
startControls();
const firstPlace = startLayout();

// For the page's tests: the layout's rules, the build, and the tune composed once more while
// the game runs (its size).
window.chainballsPage = {
  layout,
  pickScale,
  build: BUILD.id,
  composeTune: async () => {
    const [script, composer] = await Promise.all([download('tune.js'), download('tune.wasm')]);
    return (await composeTune(script, composer)).byteLength;
  },
};

load(firstPlace);
