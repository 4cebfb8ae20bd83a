// The game's tune, composed in a worker (tune.js) from the composer's WebAssembly while the
// rest downloads: the page's thread stays free to show the progress.

// Whether bytes are a whole WAV file: RIFF's header, the WAVE form, and the length RIFF gives
// the file (a copy cut short, or grown, fails it).
export const isTune = (bytes) => {
  if (bytes.byteLength < 44) return false;
  const view = new DataView(bytes);
  const tag = (at) => String.fromCharCode(...new Uint8Array(bytes, at, 4));
  return tag(0) === 'RIFF' && tag(8) === 'WAVE' && view.getUint32(4, true) === bytes.byteLength - 8;
};

// The WAV file's bytes, from the worker's script and the composer.
export const composeTune = (script, composer) => new Promise((resolve, reject) => {
  const worker = new Worker(URL.createObjectURL(new Blob([script], {type: 'text/javascript'})));
  worker.onmessage = (e) => {
    worker.terminate();
    if (e.data.wav && isTune(e.data.wav)) resolve(e.data.wav);
    else reject(e.data.error || 'the composer made no whole WAV file');
  };
  worker.onerror = (e) => {
    e.preventDefault();
    worker.terminate();
    reject(e.message);
  };
  worker.postMessage(composer, [composer]);
});
