'use strict';
// Composes the game's tune away from the page's thread: the page sends the composer (the same
// code that writes back.wav for the desktop, compiled to WebAssembly) and gets the WAV file's
// bytes back.
self.onmessage = function (event) {
  var imports = {};
  WebAssembly.compile(event.data).then(function (module) {
    // The composer needs nothing from outside; what the C library links in gets a stub.
    WebAssembly.Module.imports(module).forEach(function (entry) {
      var room = imports[entry.module] || (imports[entry.module] = {});
      if (entry.kind !== 'function') return;
      room[entry.name] = entry.name === 'emscripten_notify_memory_growth' ? function () {} : function () {
        throw new Error('the composer called ' + entry.module + '.' + entry.name);
      };
    });
    return WebAssembly.instantiate(module, imports);
  }).then(function (instance) {
    var e = instance.exports;
    if (e._initialize) e._initialize();
    var at = e.compose_tune_wav() >>> 0, size = e.tune_wav_size() >>> 0;
    var wav = e.memory.buffer.slice(at, at + size);
    self.postMessage({wav: wav}, [wav]);
  }).catch(function (error) {
    self.postMessage({error: String(error)});
  });
};
