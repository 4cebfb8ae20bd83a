'use strict';
// The program's host: runs chainballs.js with its pictures in a worker that holds the canvas
// (the page hands it over with transferControlToOffscreen), so the page's thread stays free
// while the program starts and plays. Where a browser cannot draw from a worker, the page runs
// this same host on its own thread (self.chainballsHost, taken and deleted by the page).
// Either way it passes messages by name and knows none of them: the page's {call, args} go to
// the program's exported chainballs_<call>, and what the program tells goes to the page as
// {name, args} (web/page/link.js hears them).
self.chainballsHost = function (tell) {
  var program = null;
  var ready = false;  // the runtime is up: its calls can be made
  var canvas = null;
  var context = null;
  var facts = {};
  var box = [0, 0, 0];
  var fresh = false;
  var framesTold = -Infinity;
  var memory = null;  // the program's WebAssembly memory

  // The program's calls by name, with their arguments' types as they come.
  var call = function (name, args) {
    if (!ready) return;
    var types = args.map(function (arg) { return typeof arg == 'string' ? 'string' : 'number'; });
    program['ccall']('chainballs_' + name, null, types, args);
  };

  // What the program tells the page, and the two the host answers itself first.
  var told = {
    // The loop's figures, a few times a second (the page's thread is not woken every frame),
    // with the size of the program's memory; true asks the program to count afresh, whose
    // first figures go at once.
    frames: function (args) {
      var now = performance.now();
      if (now - framesTold >= 250) {
        framesTold = now;
        tell('frames', args.concat([memory ? memory.buffer.byteLength : 0]));
      }
      var asked = fresh;
      fresh = false;
      if (asked) framesTold = -Infinity;
      return asked;
    },
    // The drawing buffer lives here, on the canvas the host holds.
    buffer: function (args) {
      if (canvas.width != args[0]) canvas.width = args[0];
      if (canvas.height != args[1]) canvas.height = args[1];
      tell('buffer', args);
      return true;
    },
  };

  var page = {
    tell: function (name, args) {
      if (Object.prototype.hasOwnProperty.call(told, name)) return told[name](args);
      tell(name, args);
      return true;
    },
    fact: function (name) {
      switch (name) {
        case 'cssWidth': return box[0];
        case 'cssHeight': return box[1];
        case 'ratio': return box[2];
        case 'bufferWidth': return canvas ? canvas.width : 0;
        case 'bufferHeight': return canvas ? canvas.height : 0;
        default: return facts[name];
      }
    },
    context: function () { return context; },
  };

  // A picture's pixels: decoded off the thread (createImageBitmap), then drawn and read back,
  // in the worker or, where the host runs on the page, on a canvas of the page's.
  var decode = function (bytes, type) {
    return createImageBitmap(new Blob([bytes], {type: type})).then(function (bitmap) {
      var width = bitmap.width, height = bitmap.height;
      var surface = typeof OffscreenCanvas != 'undefined' ? new OffscreenCanvas(width, height)
                                                          : document.createElement('canvas');
      surface.width = width;
      surface.height = height;
      var drawing = surface.getContext('2d', {willReadFrequently: true});
      drawing.drawImage(bitmap, 0, 0);
      bitmap.close();
      return {width: width, height: height, data: drawing.getImageData(0, 0, width, height).data};
    });
  };

  // The packaged pictures, decoded as they load, found by the program among preloadedImages as
  // a canvas that hands out their pixels.
  var picturePlugin = {
    canHandle: function (name) { return /\.(png|jpe?g)$/i.test(name); },
    handle: function (bytes, name, onload, onerror) {
      decode(bytes, /\.png$/i.test(name) ? 'image/png' : 'image/jpeg').then(function (picture) {
        program['preloadedImages'][name] = {
          width: picture.width,
          height: picture.height,
          getContext: function () {
            return {getImageData: function () { return picture; }};
          },
        };
        onload(bytes);
      }, function (why) {
        console.warn('chainballs: ' + name + ': ' + why);
        onerror();
      });
    },
  };

  // The context the program draws with, made now, on the canvas it will draw on: the program
  // takes this one later (page_library.js), which costs nothing.
  var probe = function (webgl) {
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
    tell('probed', [!!context]);
  };

  var start = function (setup, run) {
    facts = setup.facts;
    program = {
      page: page,
      noAudioDecoding: true,
      noImageDecoding: true,
      instantiateWasm: function (imports, done) {
        WebAssembly.instantiate(setup.wasm, imports).then(function (instance) {
          for (var name in instance.exports) {
            if (instance.exports[name] instanceof WebAssembly.Memory) memory = instance.exports[name];
          }
          tell('instantiated', []);
          done(instance);
        }, function (why) {
          console.error(why);
          tell('failed', []);
        });
        return {};
      },
      getPreloadedPackage: function () { return setup.data; },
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
    program.preloadPlugins = [picturePlugin];
    // emscripten's program and the data's loader find their settings in the global `Module`.
    self.Module = program;
    run(setup.loader).then(function () { return run(setup.program); }).catch(function (why) {
      console.error(why);
      tell('failed', []);
    });
  };

  return function take(message, run) {
    if (message.probe) {
      canvas = message.probe.canvas;
      probe(message.probe.webgl);
    } else if (message.start) {
      start(message.start, run);
    } else if (message.box) {
      box = message.box;
    } else if (message.call) {
      call(message.call, message.args);
    } else if (message.fresh) {
      fresh = true;
    }
  };
};

// In a worker: the page's messages come as events, and the host's go back the same way.
if (typeof WorkerGlobalScope != 'undefined' && self instanceof WorkerGlobalScope) {
  var runHere = function (bytes) {
    return new Promise(function (resolve) {
      var url = URL.createObjectURL(new Blob([bytes], {type: 'text/javascript'}));
      importScripts(url);
      URL.revokeObjectURL(url);
      resolve();
    });
  };
  var take = self.chainballsHost(function (name, args) { self.postMessage({name: name, args: args}); });
  self.onmessage = function (event) { take(event.data, runHere); };
  self.onerror = function () {
    self.postMessage({name: 'aborted', args: []});
  };
}
