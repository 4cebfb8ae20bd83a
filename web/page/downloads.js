// The build's files for the page: read from the kept copies or downloaded, and proven whole,
// by the keeper worker (keeper.js, running files.js), which hands each over without a copy; on
// the page's thread where a browser has no module workers. With the progress of every
// download, and what a visit downloads.
import {BUILD, SCALES} from './facts.js';
import {callsTo} from './calls.js';
import * as here from './files.js';

export {DownloadError} from './files.js';

// Bytes expected and arrived over every download; onChange hears of each step.
export const progress = {total: 0, received: 0, onChange: () => {}};

const received = (n) => {
  progress.received += n;
  progress.onChange();
};

// What the keeper was asked, done on this thread (a keeper that cannot run, or could not do it).
const instead = (op, args) => here[op](...args, ...(op === 'download' ? [received] : []));

// The keeper's calls (calls.js): each answers once with its bytes (or null), or its failure.
const keeper = (() => {
  let worker;
  try {
    worker = new Worker(new URL(`./keeper.js?v=${BUILD.id}`, import.meta.url), {type: 'module'});
  } catch (why) {
    console.warn(`chainballs: the files are proven on the page: ${why}`);
    return null;
  }
  const {call, failAll} = callsTo(worker, (news) => received(news.received));
  let broken = false;
  worker.onerror = (e) => {
    e.preventDefault();
    console.warn(`chainballs: the files are proven on the page: ${e.message}`);
    broken = true;
    failAll({broken: true});
  };
  return (op, args) => {
    if (broken) return instead(op, args);
    return call(op, args).catch((failure) => {
      if (failure.download) {
        const {file, kind, detail, status, dropped} = failure.download;
        throw new here.DownloadError(file, kind, detail, {status, dropped});
      }
      return instead(op, args);
    });
  };
})();

// Where a service worker will keep the game but none answers this page yet (a first visit),
// what the network brings is copied for it (fresh).
const forTheWorker = () => !!navigator.serviceWorker && window.isSecureContext && !navigator.serviceWorker.controller;

// One of the build's files as an ArrayBuffer (files.js: download).
export const download = (name, options = {}) => {
  const asked = {...options, hand: forTheWorker()};
  return keeper ? keeper('download', [name, asked]) : here.download(name, asked, received);
};

// The files a first visit downloaded, once, for the service worker: [[name, bytes], ...].
export const fresh = () => (keeper ? keeper('fresh', []) : Promise.resolve(here.fresh()));

// A file the page made, kept with the build's and still whole, or null; check: 'tune' where it
// must be a whole WAV file.
export const kept = (name, check) => (keeper ? keeper('kept', [name, check]) : here.kept(name, check));

// Whether a file the page made is kept, before it is read and proven (a quick look).
export const {isKept} = here;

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
