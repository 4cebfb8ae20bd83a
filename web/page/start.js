// The page's start: what the browser must have, the downloads with their progress, the tune
// composed meanwhile, then the program with `Module.page`, the page's side of the contract
// with the program (web/page_library.js reads it).
import {BUILD, CLIENT_H, CLIENT_W, TUNE_FILE, WEBGL} from './facts.js';
import {canvas, fit, layout, pickScale, startLayout} from './layout.js';
import {downloadFailed, fail, failUnexpectedly, hasFailed, markStarted, note, report, showStatus, tuneFailed,
  watchErrors} from './lines.js';
import {DownloadError, bytesOf, download, downloadData, filesFor, keep, keepForOffline, kept, playKeptBuild,
  progress} from './downloads.js';
import {composeTune, isTune} from './compose.js';
import {enableControls, showEnded, showMuted, showNoSound, startControls} from './controls.js';
import {forgetLevel, keepLevel, keptLevel, showScore} from './play.js';

// The load's moments and the page's longest frames, for the page's tests (chainballsPage).
const times = {};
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

// ---- The game ----

// The program's first frame is on the screen (Module.page.shown).
const gameStarted = () => {
  if (times.firstFrame) return;
  markStarted();
  times.firstFrame = performance.now();
  document.getElementById('loading').hidden = true;
  fit();
  enableControls();
  keepForOffline(heardOfKeeping);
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

// The browser decodes the packaged pictures in a worker (createImageBitmap, then the pixels
// read back from an OffscreenCanvas), and the program finds each by name among
// preloadedImages as a canvas that hands out those pixels. This runs before emscripten's own
// picture plugin, which it replaces: neither the decoding nor the read-back holds the page's
// thread. A browser without OffscreenCanvas decodes off the thread and reads back on it.
const DECODER = `onmessage = async ({data: {id, bytes, type}}) => {
  try {
    const bitmap = await createImageBitmap(new Blob([bytes], {type}));
    const {width, height} = bitmap;
    const context = new OffscreenCanvas(width, height).getContext('2d', {willReadFrequently: true});
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    const pixels = context.getImageData(0, 0, width, height).data.buffer;
    postMessage({id, width, height, pixels}, [pixels]);
  } catch (e) {
    postMessage({id, error: String(e)});
  }
};`;

// A canvas as the program reads it back (emscripten_get_preloaded_image_data).
const pixelsAsCanvas = (width, height, pixels) => ({
  width,
  height,
  getContext: () => ({getImageData: () => ({width, height, data: new Uint8ClampedArray(pixels)})}),
});

const decodeOnThePage = async (bytes, type) => {
  const bitmap = await createImageBitmap(new Blob([bytes], {type}));
  const picture = document.createElement('canvas');
  picture.width = bitmap.width;
  picture.height = bitmap.height;
  picture.getContext('2d', {willReadFrequently: true}).drawImage(bitmap, 0, 0);
  bitmap.close();
  return picture;
};

const pictureDecoder = () => {
  let worker;
  try {
    if (typeof OffscreenCanvas === 'undefined') return decodeOnThePage;
    worker = new Worker(URL.createObjectURL(new Blob([DECODER], {type: 'text/javascript'})));
  } catch (why) {
    console.warn(`chainballs: pictures decoded on the page: ${why}`);
    return decodeOnThePage;
  }
  const waiting = new Map();
  let next = 0;
  worker.onmessage = ({data}) => {
    const {resolve, reject} = waiting.get(data.id);
    waiting.delete(data.id);
    if (data.error) reject(new Error(data.error));
    else resolve(pixelsAsCanvas(data.width, data.height, data.pixels));
  };
  // A worker that cannot run (a page that forbids it): the page decodes what it was given.
  let failed = false;
  worker.onerror = (e) => {
    e.preventDefault();
    failed = true;
    for (const {bytes, type, resolve, reject} of waiting.values()) decodeOnThePage(bytes, type).then(resolve, reject);
    waiting.clear();
  };
  return (bytes, type) => {
    if (failed) return decodeOnThePage(bytes, type);
    return new Promise((resolve, reject) => {
      const id = next++;
      waiting.set(id, {bytes, type, resolve, reject});
      // A copy: the packaged file keeps its bytes.
      const copy = bytes.slice();
      worker.postMessage({id, bytes: copy, type}, [copy.buffer]);
    });
  };
};

const picturePlugin = (program) => {
  const decode = pictureDecoder();
  return {
    canHandle: isPicture,
    handle: (bytes, name, onload, onerror) => {
      decode(bytes, /\.png$/i.test(name) ? 'image/png' : 'image/jpeg').then((picture) => {
        program.preloadedImages[name] = picture;
        onload(bytes);
      }, (why) => {
        console.warn(`chainballs: ${name}: ${why}`);
        onerror();
      });
    },
  };
};

// The game starts without its tune; the tune joins it (TUNE_FILE, where the game reads it)
// once composed and once the player has touched the page or pressed a key: a browser lets
// sound start only then, and an audio context is costly to make.
const touched = new Promise((resolve) => {
  const kinds = ['pointerdown', 'pointerup', 'touchend', 'keydown', 'click'];
  const heard = () => {
    // Browsers grant sound on some of these only (a touch counts once lifted).
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    for (const kind of kinds) window.removeEventListener(kind, heard, true);
    resolve();
  };
  // Before the program's own listeners, so a first key or tap meets the sound started.
  for (const kind of kinds) window.addEventListener(kind, heard, true);
});

// Whether the tune is in.
const tuneIn = (program, tune) => tune.then((wav) => {
  const slash = TUNE_FILE.lastIndexOf('/');
  program.FS_createPath('/', TUNE_FILE.slice(0, slash), true, true);
  program.FS_createDataFile(`/${TUNE_FILE.slice(0, slash)}`, TUNE_FILE.slice(slash + 1), new Uint8Array(wav),
                            true, false, true);
  times.tuneIn = performance.now();
  return true;
}, (why) => {
  // Silent, the page saying why.
  tuneFailed(why instanceof DownloadError ? `${why.file} did not arrive` : why, TUNE_FILE);
  showNoSound();
  return false;
});

// The tune goes in once the program's files can be written (preRun); the game's sound starts
// once it is in and the page has been touched (Module.page.soundLater).
const joinTune = (program, tune) => {
  let filesReady;
  const ready = new Promise((resolve) => {
    filesReady = resolve;
  }).then(() => tuneIn(program, tune));
  program.preRun = [filesReady];
  program.page.soundLater = (start) => {
    ready.then((isIn) => isIn && touched.then(() => {
      if (hasFailed()) return;
      times.soundStart = performance.now();
      start();
    }));
  };
};

// What the page's tests read and ask (window.chainballsPage, the page's one global): the
// load's moments, the main loop's figures and a fresh count of them, the layout's rules, the
// build, and the tune composed once more while the game runs (its size).
const figures = {
  load: times,
  // [frames, their total ms, the worst ms] inside the main loop, once it runs.
  frames: null,
  freshCount: false,
  resetFrames: () => {
    figures.freshCount = true;
  },
  layout,
  pickScale,
  build: BUILD.id,
  composeTune: async () => {
    const [script, composer] = await Promise.all([download(BUILD.composer.script), download(BUILD.composer.binary)]);
    return (await composeTune(script, composer)).byteLength;
  },
};
window.chainballsPage = figures;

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
  shown: gameStarted,
  score: showScore,
  level: keepLevel,
  keptLevel: keptLevel(),
  // The main loop's figures; true asks the program to count afresh.
  frames: (count, totalMs, worstMs) => {
    figures.frames = [count, totalMs, worstMs];
    if (!figures.freshCount) return false;
    figures.freshCount = false;
    return true;
  },
});

const startGame = (files, tune) => {
  if (hasFailed()) return;
  const {scale} = files.data;
  times.downloaded = performance.now();
  const program = {
    canvas,
    page: pageFor(scale),
    // The game reads the tune itself; the pictures are decoded by the browser as they load.
    noAudioDecoding: true,
    // The program compiled while the rest downloads (off the page's thread), instantiated
    // without holding it.
    instantiateWasm: (imports, done) => {
      files.wasm.then((module) => WebAssembly.instantiate(module, imports)).then((instance) => {
        times.instantiated = performance.now();
        done(instance);
      }, (why) => {
        console.error(why);
        fail('chainballs could not start in this browser. Try a current Chrome, Firefox, Safari or Edge.');
      });
      return {};
    },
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
  joinTune(program, tune);
  // emscripten's program and the data's loader find their settings in the global `Module`.
  window.Module = program;
  runScript(files.data.loader).then(() => runScript(files.program)).catch(() => {
    fail('chainballs could not start in this browser. Try a current Chrome, Firefox, Safari or Edge.');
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
  return Promise.all([download(BUILD.composer.script, {priority: 'high'}), download(BUILD.composer.binary, {priority: 'high'})])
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

// The drawing buffer at the size the canvas is shown in device pixels, as the program keeps
// it, before any context is made: a live context resized costs a new buffer.
const sizeCanvas = (scale) => {
  const box = canvas.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  const [w, h] = box.width > 0 && box.height > 0 ? [Math.round(box.width * ratio), Math.round(box.height * ratio)]
                                                 : [CLIENT_W * scale, CLIENT_H * scale];
  if (canvas.width !== w) canvas.width = w;
  if (canvas.height !== h) canvas.height = h;
};

// Once the loading screen is on the screen (a hidden page paints nothing: at once).
const afterPaint = () => new Promise((resolve) => {
  if (document.visibilityState === 'hidden') setTimeout(resolve, 0);
  else requestAnimationFrame(() => setTimeout(resolve, 0));
});

const load = async (firstPlace) => {
  times.script = performance.now();
  const scale = pickScale(firstPlace.width, window.devicePixelRatio || 1);
  // Making the WebGL context takes a while: the loading screen shows first.
  await afterPaint();
  sizeCanvas(scale);
  const lacking = missing();
  times.checked = performance.now();
  if (lacking) {
    fail(lacking);
    return;
  }
  const keptTune = await kept(TUNE, isTune);
  progress.total = bytesOf(filesFor(scale, !keptTune));
  showProgress();
  watchFrames();
  const tune = tuneFor(keptTune);
  // Every file is needed: one that cannot arrive is said at once. A tune the composer could
  // not make leaves the game silent, not stopped.
  // (An older build kept whole plays instead, where there is one.)
  const failed = (failure) => playKeptBuild().then((going) => going || downloadFailed(failure));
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

watchErrors();
startControls();
const firstPlace = startLayout();

load(firstPlace);
