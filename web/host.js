'use strict';
// The program's host: runs chainballs.js with its pictures in a worker that holds the canvas
// (the page hands it over with transferControlToOffscreen), so the page's thread stays free
// while the program starts and plays. Where a browser cannot draw from a worker, the page runs
// this same host on its own thread (self.chainballsHost, taken and deleted by the page).
// Either way the host and the page say the same things to each other: the page's messages go
// to `take`, and the host's to the page through `tell(name, args, transfer)`.
self.chainballsHost = function (tell, decode) {
  var program = null;
  var ready = false;  // the runtime is up: its calls can be made
  var state = {box: [0, 0, 0], context: null, fresh: false, tune: undefined, tuneIn: false, filesReady: false,
               soundMay: false, soundGo: null, framesTold: -Infinity};

  var call = function (name, args) {
    if (!ready) return;
    var f = program['_chainballs_' + name];
    if (typeof f == 'function') f.apply(null, args);
  };

  var startSound = function () {
    if (!state.tuneIn || !state.soundMay || !state.soundGo) return;
    var go = state.soundGo;
    state.soundGo = null;
    go();
  };

  var putTune = function () {
    if (!state.filesReady || state.tune === undefined || state.tuneIn) return;
    var path = state.tune.path, slash = path.lastIndexOf('/');
    program['FS_createPath']('/', path.slice(0, slash), true, true);
    program['FS_createDataFile']('/' + path.slice(0, slash), path.slice(slash + 1), new Uint8Array(state.tune.wav),
                                 true, false, true);
    state.tune = null;
    state.tuneIn = true;
    startSound();
  };

  // The page's side of the contract (web/page_library.js reads Module.page).
  var pageFor = function (facts) {
    var page = {
      scale: facts.scale,
      webgl: facts.webgl,
      noHover: facts.noHover,
      keptLevel: facts.keptLevel,
      canvasBox: function () { return state.box; },
      context: function () { return state.context; },
      report: function (line) { tell('report', [line]); },
      muted: function (on) { tell('muted', [on]); },
      ended: function () { tell('ended', []); },
      shown: function () { tell('shown', []); },
      score: function (line) { tell('score', [line]); },
      level: function (level) { tell('level', [level]); },
      title: function (title) { tell('title', [title]); },
      buffer: function (w, h) { tell('buffer', [w, h]); },
      tunePaused: function (paused) { tell('tunePaused', [paused]); },
      // The loop's figures, a few times a second (the page's thread is not woken every
      // frame); true asks the program to count afresh.
      frames: function (count, totalMs, worstMs) {
        var now = performance.now();
        if (now - state.framesTold >= 250) {
          state.framesTold = now;
          tell('frames', [count, totalMs, worstMs]);
        }
        var fresh = state.fresh;
        state.fresh = false;
        // The fresh count's first figures go at once.
        if (fresh) state.framesTold = -Infinity;
        return fresh;
      },
      soundLater: function (go) {
        state.soundGo = go;
        startSound();
      },
    };
    // Only where the page can play sound does the game open its device.
    if (facts.sound) page.sound = function (what, detail, transfer) { tell('sound', [what, detail], transfer); };
    return page;
  };

  // The packaged pictures, decoded as they load, found by the program among preloadedImages as
  // a canvas that hands out their pixels.
  var picturePlugin = function () {
    return {
      canHandle: function (name) { return /\.(png|jpe?g)$/i.test(name); },
      handle: function (bytes, name, onload, onerror) {
        decode(bytes, /\.png$/i.test(name) ? 'image/png' : 'image/jpeg').then(function (picture) {
          program['preloadedImages'][name] = {
            width: picture.width,
            height: picture.height,
            getContext: function () {
              return {getImageData: function () {
                return {width: picture.width, height: picture.height, data: new Uint8ClampedArray(picture.pixels)};
              }};
            },
          };
          onload(bytes);
        }, function (why) {
          console.warn('chainballs: ' + name + ': ' + why);
          onerror();
        });
      },
    };
  };

  // The context the program draws with, made now, on the canvas it will draw on: a canvas
  // hands out the context it has, so the program's own request later costs nothing.
  var probe = function (canvas, webgl) {
    var context = null;
    try {
      context = canvas.getContext('webgl2', webgl);
    } catch (e) {
      context = null;
    }
    // Lost and given back: the game lets its objects go and makes them again.
    canvas.addEventListener('webglcontextlost', function (e) {
      e.preventDefault();
      call('context', [1]);
    });
    canvas.addEventListener('webglcontextrestored', function () { call('context', [0]); });
    state.context = context;
    tell('probed', [!!context]);
  };

  var start = function (canvas, setup, run) {
    program = {
      page: pageFor(setup.facts),
      // The game reads the tune itself.
      noAudioDecoding: true,
      noImageDecoding: true,
      instantiateWasm: function (imports, done) {
        WebAssembly.instantiate(setup.wasm, imports).then(function (instance) {
          tell('instantiated', []);
          done(instance);
        }, function (why) {
          console.error(why);
          tell('failed', []);
        });
        return {};
      },
      getPreloadedPackage: function () { return setup.data; },
      preRun: [function () {
        state.filesReady = true;
        putTune();
      }],
      onRuntimeInitialized: function () {
        // Only now: emscripten's own set-up, as the pictures load, would reach for the
        // document's pointer lock on a canvas it is given, and a worker has no document.
        program.canvas = canvas;
        ready = true;
        tell('keys', [program['UTF8ToString'](program['_chainballs_keys']())]);
        tell('runtimeReady', []);
      },
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      onAbort: function (what) {
        console.error(what);
        tell('aborted', []);
      },
    };
    program.preloadPlugins = [picturePlugin()];
    // emscripten's program and the data's loader find their settings in the global `Module`.
    self.Module = program;
    run(setup.loader).then(function () { return run(setup.program); }).catch(function (why) {
      console.error(why);
      tell('failed', []);
    });
  };

  var canvas = null;
  var take = function (message) {
    if (message.probe) {
      canvas = message.probe.canvas;
      probe(canvas, message.probe.webgl);
    } else if (message.start) {
      start(canvas, message.start, message.run);
    } else if (message.box) {
      state.box = message.box;
    } else if (message.input) {
      if (message.input[0] == 'key') {
        if (ready) program['ccall']('chainballs_key', null, ['string', 'string', 'number'], message.input.slice(1));
      } else {
        call(message.input[0], message.input.slice(1));
      }
    } else if (message.tune) {
      state.tune = message.tune;
      putTune();
    } else if (message.soundMay) {
      state.soundMay = true;
      startSound();
    } else if (message.fresh) {
      state.fresh = true;
    } else if (message.mute) {
      call('toggle_mute', []);
    }
  };
  return take;
};

// In a worker: the page's messages come as events, and the host's go back the same way.
if (typeof WorkerGlobalScope != 'undefined' && self instanceof WorkerGlobalScope) {
  // Decoded here, off the page's thread: the bitmap drawn, its pixels read back.
  var decodeHere = function (bytes, type) {
    return createImageBitmap(new Blob([bytes], {type: type})).then(function (bitmap) {
      var context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d', {willReadFrequently: true});
      context.drawImage(bitmap, 0, 0);
      var width = bitmap.width, height = bitmap.height;
      bitmap.close();
      return {width: width, height: height, pixels: context.getImageData(0, 0, width, height).data.buffer};
    });
  };
  var runHere = function (bytes) {
    return new Promise(function (resolve) {
      var url = URL.createObjectURL(new Blob([bytes], {type: 'text/javascript'}));
      importScripts(url);
      URL.revokeObjectURL(url);
      resolve();
    });
  };
  var take = self.chainballsHost(function (name, args, transfer) {
    self.postMessage({name: name, args: args}, transfer || []);
  }, decodeHere);
  self.onmessage = function (event) {
    var message = event.data;
    // A host that only decodes, for a page that runs the program itself.
    if (message.decode) {
      var id = message.decode.id;
      decodeHere(message.decode.bytes, message.decode.type).then(function (picture) {
        self.postMessage({name: 'decoded', args: [id, picture]}, [picture.pixels]);
      }, function (why) {
        self.postMessage({name: 'decoded', args: [id, {error: String(why)}]});
      });
      return;
    }
    if (message.start) message.run = runHere;
    take(message);
  };
  self.onerror = function () {
    self.postMessage({name: 'aborted', args: []});
  };
}
