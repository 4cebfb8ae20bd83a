// The build's files for the page: downloaded, proven whole and kept by the keeper worker
// (keeper.js, running files.js), which hands each over without a copy; on the page's thread
// where a browser has no module workers. With the progress of every download, what a visit
// downloads, and what the service worker says of keeping the game.
import {BUILD, SCALES} from './facts.js';
import * as here from './files.js';

export {DownloadError} from './files.js';

// Bytes expected and arrived over every download; onChange hears of each step.
export const progress = {total: 0, received: 0, onChange: () => {}};

const received = (n) => {
  progress.received += n;
  progress.onChange();
};

// The keeper's calls, by number: each answers once with its bytes (or null), or its failure.
const keeper = (() => {
  let worker;
  try {
    worker = new Worker(new URL(`./keeper.js?v=${BUILD.id}`, import.meta.url), {type: 'module'});
  } catch (why) {
    console.warn(`chainballs: the files are proven on the page: ${why}`);
    return null;
  }
  const waiting = new Map();
  let next = 0;
  let broken = false;
  // A keeper that cannot run: what it was asked is done here.
  const instead = (ask) => here[ask.op](...ask.args, ...(ask.op === 'download' ? [received] : []));
  worker.onmessage = ({data}) => {
    if ('received' in data) {
      received(data.received);
      return;
    }
    const {resolve, reject, ask} = waiting.get(data.id);
    waiting.delete(data.id);
    if (data.failure) {
      const {file, kind, detail, status, dropped} = data.failure;
      reject(new here.DownloadError(file, kind, detail, {status, dropped}));
    } else if (data.broken) {
      instead(ask).then(resolve, reject);
    } else {
      resolve(data.bytes);
    }
  };
  worker.onerror = (e) => {
    e.preventDefault();
    console.warn(`chainballs: the files are proven on the page: ${e.message}`);
    broken = true;
    for (const {resolve, reject, ask} of waiting.values()) instead(ask).then(resolve, reject);
    waiting.clear();
  };
  return (op, args, transfer = []) => {
    const ask = {op, args};
    if (broken) return instead(ask);
    return new Promise((resolve, reject) => {
      const id = next++;
      waiting.set(id, {resolve, reject, ask});
      worker.postMessage({id, op, args}, transfer);
    });
  };
})();

// One of the build's files as an ArrayBuffer (files.js: download).
export const download = (name, options = {}) =>
  keeper ? keeper('download', [name, options]) : here.download(name, options, received);

// A file the page made, kept with the build's and still whole, or null; check: 'tune' where it
// must be a whole WAV file.
export const kept = (name, check) => (keeper ? keeper('kept', [name, check]) : here.kept(name, check));

// Keeps a file the page made with its proof; the bytes come back (handed to the keeper and
// back, never copied on the page's thread), kept or not.
export const keep = (name, bytes) =>
  (keeper ? keeper('keep', [name, bytes], [bytes]) : here.keep(name, bytes).then(() => bytes));

const dataFiles = (scale) => [BUILD.data[scale].loader, BUILD.data[scale].package];

// What a visit at this scale downloads, for the bar's total; the composer too when the tune is
// to be composed.
export const filesFor = (scale, composing = true) => [
  ...(composing ? [BUILD.composer.script, BUILD.composer.binary] : []),
  BUILD.program.host, BUILD.program.script, BUILD.program.binary, ...dataFiles(scale)];

export const bytesOf = (names) => names.reduce((sum, name) => sum + BUILD.files[name][0], 0);

// The pictures of the chosen scale; offline, another scale's if only those were kept.
export const downloadData = async (scale) => {
  const get = async (s, onlyCached) => {
    const [loader, data] = await Promise.all(dataFiles(s).map((name) => download(name, {onlyCached})));
    return {scale: s, loader, data};
  };
  try {
    return await get(scale, false);
  } catch (failure) {
    for (const other of SCALES.filter((s) => s !== scale).reverse()) {
      try {
        return await get(other, true);
      } catch {
        // not kept either
      }
    }
    throw failure;
  }
};

// ---- What the service worker says of keeping the game ----

// Registers the worker that keeps the game whole for offline visits; heard(message) hears
// whether this build was kept: {kept: true}, or {kept: false, why: 'quota' or the fault,
// older: whether an older build is still kept}.
export const keepForOffline = (heard) => {
  if (!navigator.serviceWorker || !window.isSecureContext) return;
  navigator.serviceWorker.addEventListener('message', (event) => {
    const said = event.data && event.data.chainballs;
    if (said && said.build === BUILD.id) heard(said);
  });
  navigator.serviceWorker.register('sw.js').catch((e) => console.warn(`chainballs: no offline copy: ${e}`));
};

// The build the service worker keeps whole on this device, or null (none, or no answer).
const keptBuild = () => new Promise((resolve) => {
  const worker = navigator.serviceWorker && navigator.serviceWorker.controller;
  if (!worker) {
    resolve(null);
    return;
  }
  const channel = new MessageChannel();
  channel.port1.onmessage = (e) => resolve(e.data);
  setTimeout(() => resolve(null), 1000);
  worker.postMessage('chainballs: kept build?', [channel.port2]);
});

// Where this build's files would not come (a new build laid half on the server) and an older
// build is kept whole, the player gets that one (once: a page sent there stays). Whether the
// page is going there.
export const playKeptBuild = async () => {
  if (new URL(window.location.href).searchParams.has('kept')) return false;
  const kept = await keptBuild();
  if (!kept || kept === BUILD.id) return false;
  console.warn(`chainballs: this build's files would not come; playing the kept build ${kept}`);
  window.location.replace('./?kept');
  return true;
};
