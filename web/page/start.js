// The page's start: what the browser must have, the downloads with their progress, the tune
// composed meanwhile, then the program, run by its host (host.js) in a worker that holds the
// canvas, or on this thread where the browser cannot draw from a worker.
import {BUILD, CLIENT_H, CLIENT_W, TUNE_FILE, WEBGL} from './facts.js';
import {canvas, fit, layout, onFit, pickScale, replaceCanvas, startLayout} from './layout.js';
import {downloadFailed, fail, failUnexpectedly, hasFailed, markStarted, note, report, showStatus, tuneFailed,
  watchErrors} from './lines.js';
import {DownloadError, bytesOf, download, downloadData, filesFor, isKept, kept, progress} from './downloads.js';
import {keep, keepForOffline, playKeptBuild} from './update.js';
import {composeTune} from './compose.js';
import {enableControls, showEnded, showMuted, showNoSound, startControls} from './controls.js';
import {forgetLevel, keepLevel, keptLevel, showScore} from './play.js';
import {canSound, pauseSound, prepareSound, sound, soundFigures} from './sound.js';

// The load's moments and the page's longest frames, for the page's tests (chainballsPage).
const times = {};
let composing = false;

// ---- What this browser must have, before anything large is downloaded ----

const TOO_OLD = 'This browser is too old for chainballs. Try a current Chrome, Firefox, Safari or Edge.';
const NO_WEBGL2 = 'chainballs needs WebGL 2, which this browser has not got or has switched off. ' +
                  'Turn on hardware acceleration in its settings, or try a current Chrome, Firefox, Safari or Edge.';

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

// The program's first frame is on the screen (the host says `shown`).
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

// ---- Pictures, where the program runs on this thread ----

// Decoded in a worker, the host's script that decodes only (createImageBitmap, then the pixels
// read back from an OffscreenCanvas): neither the decoding nor the read-back holds the page's
// thread. A browser without OffscreenCanvas decodes off the thread and reads back on it.
const decodeOnThePage = async (bytes, type) => {
  const bitmap = await createImageBitmap(new Blob([bytes], {type}));
  const picture = document.createElement('canvas');
  const {width, height} = bitmap;
  picture.width = width;
  picture.height = height;
  const context = picture.getContext('2d', {willReadFrequently: true});
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  return {width, height, pixels: context.getImageData(0, 0, width, height).data.buffer};
};

const pictureDecoder = (script) => {
  let worker;
  try {
    if (typeof OffscreenCanvas === 'undefined') return decodeOnThePage;
    worker = new Worker(URL.createObjectURL(new Blob([script], {type: 'text/javascript'})));
  } catch (why) {
    console.warn(`chainballs: pictures decoded on the page: ${why}`);
    return decodeOnThePage;
  }
  const waiting = new Map();
  let next = 0;
  worker.onmessage = ({data: {name, args: [id, picture]}}) => {
    if (name !== 'decoded') return;
    const {resolve, reject} = waiting.get(id);
    waiting.delete(id);
    if (picture.error) reject(new Error(picture.error));
    else resolve(picture);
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
      worker.postMessage({decode: {id, bytes: copy, type}}, [copy.buffer]);
    });
  };
};

// ---- The program's host ----

// The game starts without its tune; the tune joins it once composed and once the player has
// touched the page or pressed a key: a browser lets sound start only then.
const touched = new Promise((resolve) => {
  const kinds = ['pointerdown', 'pointerup', 'touchend', 'keydown', 'click'];
  const heard = () => {
    // Browsers grant sound on some of these only (a touch counts once lifted).
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    for (const kind of kinds) window.removeEventListener(kind, heard, true);
    if (!hasFailed()) prepareSound();
    resolve();
  };
  // Before the page's other listeners, so a first key or tap meets the sound started.
  for (const kind of kinds) window.addEventListener(kind, heard, true);
});

// The host that runs the program (host.js): in a worker that holds the canvas, or on this
// thread where the browser cannot draw from a worker. `send` hands it a message.
const host = {send: () => {}, inWorker: false, keys: null};

// What the host says (host.js: tell).
const heard = {
  probed: () => {},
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
  title: (title) => {
    document.title = title;
  },
  tunePaused: pauseSound,
  sound,
  frames: (count, totalMs, worstMs) => {
    figures.frames = [count, totalMs, worstMs];
  },
  buffer: (w, h) => {
    figures.buffer = [w, h];
  },
  keys: (list) => {
    // Each name ends with a line's end: no empty name is listed (a phone's keyboard sends keys
    // with an empty code).
    const names = (part) => new Set(part.split('\n').filter((name) => name !== ''));
    const [keys, codes] = list.split('\n\n');
    host.keys = {keys: names(keys), codes: names(codes)};
  },
  instantiated: () => {
    times.instantiated = performance.now();
  },
  runtimeReady: () => {
    times.runtimeReady = performance.now();
  },
  failed: () => fail('chainballs could not start in this browser. Try a current Chrome, Firefox, Safari or Edge.'),
  aborted: failUnexpectedly,
};
const hear = (name, args) => {
  if (Object.hasOwn(heard, name)) heard[name](...args);
};

// The canvas as it is shown, for the program's drawing buffer.
const sendBox = () => {
  const box = canvas.getBoundingClientRect();
  host.send({box: [box.width, box.height, window.devicePixelRatio || 1]});
};

// Positions in CSS pixels from the canvas's corner, with the canvas's size shown.
const onCanvas = (e) => {
  const box = canvas.getBoundingClientRect();
  return [e.clientX - box.left, e.clientY - box.top, box.width, box.height];
};
const modifiers = (e) => (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0);

// The page's input, handed to the program as it comes. The canvas's own events are taken
// (default prevented), as are the game's keys unless a browser's shortcut (Ctrl, Alt, Meta).
const listen = () => {
  const input = (...args) => host.send({input: args});
  const mouse = (action) => (e) => {
    e.preventDefault();
    input('mouse', action, e.button, e.buttons, modifiers(e), ...onCanvas(e));
  };
  canvas.addEventListener('mousedown', mouse(0));
  canvas.addEventListener('mouseup', mouse(1));
  canvas.addEventListener('mousemove', mouse(2));
  // Taken, a touch sends no mouse events of its own after the finger lifts. A busy page may
  // get a touch the browser no longer lets it take (not cancelable): asking logs an error.
  const touch = (phase) => (e) => {
    if (e.cancelable) e.preventDefault();
    for (const t of e.changedTouches) input('touch', phase, t.identifier, modifiers(e), ...onCanvas(t));
  };
  const options = {passive: false};
  canvas.addEventListener('touchstart', touch(0), options);
  canvas.addEventListener('touchmove', touch(1), options);
  canvas.addEventListener('touchend', touch(2), options);
  canvas.addEventListener('touchcancel', touch(2), options);
  window.addEventListener('keydown', (e) => {
    if (!host.keys || e.repeat || !(host.keys.keys.has(e.key) || host.keys.codes.has(e.code))) return;
    host.send({input: ['key', e.key, e.code, modifiers(e)]});
    if (!(e.ctrlKey || e.altKey || e.metaKey)) e.preventDefault();
  }, true);
  window.addEventListener('focus', () => input('focus', 1), true);
  window.addEventListener('blur', () => input('focus', 0), true);
  document.addEventListener('visibilitychange', () => input('hidden', document.hidden ? 1 : 0));
  new ResizeObserver(sendBox).observe(canvas);
  onFit(sendBox);
  sendBox();
};

// The host in a worker, with the canvas handed over: whether it could draw there. A browser
// that cannot (no OffscreenCanvas, or no WebGL 2 in a worker) runs the host on this thread.
const hostInWorker = (script) => new Promise((resolve) => {
  let worker;
  let drawing;
  try {
    if (typeof canvas.transferControlToOffscreen !== 'function') {
      resolve(false);
      return;
    }
    worker = new Worker(URL.createObjectURL(new Blob([script], {type: 'text/javascript'})));
    drawing = canvas.transferControlToOffscreen();
  } catch (why) {
    console.warn(`chainballs: the game runs on the page: ${why}`);
    worker?.terminate();
    resolve(false);
    return;
  }
  let probing = true;
  heard.probed = (can) => {
    probing = false;
    if (!can) worker.terminate();
    resolve(can);
  };
  worker.onmessage = ({data}) => hear(data.name, data.args);
  worker.onerror = (e) => {
    e.preventDefault();
    console.error(e.message);
    if (probing) heard.probed(false);
    else failUnexpectedly();
  };
  host.send = (message, transfer = []) => worker.postMessage(message, transfer);
  host.inWorker = true;
  worker.postMessage({probe: {canvas: drawing, webgl: WEBGL}}, [drawing]);
});

// The host on this thread, on a canvas the page can still draw on (one handed to a worker
// that could not draw is replaced by a new one): whether WebGL 2 is there.
const hostOnThePage = async (script) => {
  if (host.inWorker) {
    const fresh = canvas.cloneNode(false);
    canvas.replaceWith(fresh);
    replaceCanvas(fresh);
    host.inWorker = false;
  }
  await runScript(script);
  const take = window.chainballsHost((name, args) => hear(name, args), pictureDecoder(script));
  delete window.chainballsHost;
  host.send = (message) => take(message.start ? {...message, run: runScript} : message);
  let can = false;
  heard.probed = (drawn) => {
    can = drawn;
  };
  take({probe: {canvas, webgl: WEBGL}});
  return can;
};

// Makes the context the game will draw with (the slow part of a start), off this thread where
// the browser can; whether WebGL 2 is there.
const startHost = async (script) => {
  const inWorker = await hostInWorker(script);
  times.host = inWorker ? 'worker' : 'page';
  heard.probed = () => {};
  return inWorker || hostOnThePage(script);
};

// What the page's tests read and ask (window.chainballsPage, the page's one global): the
// load's moments, the main loop's figures and a fresh count of them, the layout's rules, the
// build, what sounds, and the tune composed once more while the game runs (its size).
const figures = {
  load: times,
  // [frames, their total ms, the worst ms] inside the main loop, once it runs.
  frames: null,
  // [width, height] of the canvas's drawing buffer as the program set it last.
  buffer: null,
  resetFrames: () => host.send({fresh: true}),
  layout,
  pickScale,
  build: BUILD.id,
  sound: soundFigures,
  composeTune: async () => {
    const [script, composer] = await Promise.all([download(BUILD.composer.script), download(BUILD.composer.binary)]);
    return (await composeTune(script, composer)).byteLength;
  },
};
window.chainballsPage = figures;

// The tune goes to the program once composed; the game's sound starts once it is in and the
// page has been touched.
const joinTune = (tune) => {
  tune.then((wav) => {
    host.send({tune: {path: TUNE_FILE, wav}}, [wav]);
    times.tuneIn = performance.now();
    return touched.then(() => {
      if (hasFailed()) return;
      times.soundStart = performance.now();
      host.send({soundMay: true});
    });
  }, (why) => {
    // Silent, the page saying why.
    tuneFailed(why instanceof DownloadError ? `${why.file} did not arrive` : why, TUNE_FILE);
    showNoSound();
  });
};

const startGame = (files, tune) => {
  if (hasFailed()) return;
  const {scale} = files.data;
  times.downloaded = performance.now();
  // The program compiled while the rest downloads (off the page's thread), instantiated by
  // the host.
  files.wasm.then((wasm) => {
    if (hasFailed()) return;
    listen();
    const facts = {scale, webgl: WEBGL, noHover: window.matchMedia('(hover: none)').matches, keptLevel: keptLevel(),
                   sound: canSound()};
    // The downloaded files go to the host, not copied: the page has kept them already.
    host.send({start: {facts, wasm, program: files.program, loader: files.data.loader, data: files.data.data}},
              [files.program, files.data.loader, files.data.data]);
    joinTune(tune);
  }, (why) => {
    console.error(why);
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
      // Kept before it goes on (the keeper hands it back).
      const composed = composeTune(script, composer).then((wav) => keep(TUNE, wav));
      composed.then(done, done);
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
  figures.buffer = [w, h];
};


const load = async (firstPlace) => {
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
    drawable = await startHost(script);
  } catch (why) {
    console.error(why);
  }
  times.checked = performance.now();
  if (!drawable) {
    fail(NO_WEBGL2);
    return;
  }
  const tune = keptTune.then(tuneFor);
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

watchErrors();
startControls({toggleMute: () => host.send({mute: true})});
const firstPlace = startLayout();

load(firstPlace);
