// The game's tune, composed in a worker (tune.js) from the composer's WebAssembly while the
// rest downloads: the page's thread stays free to show the progress.
import {isTune} from './proof.js';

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
