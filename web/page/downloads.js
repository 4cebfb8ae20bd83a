// The build's files, each with its progress, kept in this build's cache for playing offline.
import {BUILD, SCALES} from './facts.js';

export const CACHE = `chainballs-${BUILD.id}`;

// Bytes expected and arrived over every download; onChange hears of each step.
export const progress = {total: 0, received: 0, onChange: () => {}};

const openCache = () => {
  if (!window.caches || !window.isSecureContext) return Promise.resolve(null);
  return caches.open(CACHE).catch(() => null);
};

const readAll = async (response, counted) => {
  if (!response.body || !response.body.getReader) {
    const bytes = await response.arrayBuffer();
    counted(bytes.byteLength);
    return bytes;
  }
  const reader = response.body.getReader();
  const parts = [];
  let length = 0;
  for (;;) {
    const step = await reader.read();
    if (step.done) break;
    parts.push(step.value);
    length += step.value.length;
    counted(step.value.length);
  }
  const whole = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.length;
  }
  return whole.buffer;
};

// A failed download: which file, and why.
export class DownloadError extends Error {
  constructor(file, cause) {
    super(`${file}: ${cause}`);
    this.file = file;
    this.cause = cause;
  }
}

// A file the page made itself (the composed tune) kept with the build's, or null.
export const kept = async (name) => {
  try {
    const cache = await openCache();
    const hit = cache ? await cache.match(`${name}?v=${BUILD.id}`) : null;
    return hit ? await hit.arrayBuffer() : null;
  } catch {
    return null;
  }
};

// Keeps a file the page made (a copy: the bytes go on to the program).
export const keep = (name, bytes) => {
  const copy = bytes.slice(0);
  openCache().then((cache) => cache && cache.put(`${name}?v=${BUILD.id}`, new Response(copy))).catch(() => {});
};

// One of the build's files as an ArrayBuffer: from this build's cache, else from the network
// (then put in the cache). onlyCached: never ask the network.
export const download = async (name, {onlyCached = false, priority = 'auto'} = {}) => {
  const url = `${name}?v=${BUILD.id}`;
  const expected = BUILD.files[name] || 0;
  let counted = 0;
  const count = (n) => {
    counted += n;
    progress.received += n;
    progress.onChange();
  };
  try {
    const cache = await openCache();
    const hit = cache ? await cache.match(url) : null;
    let bytes;
    if (hit) {
      bytes = await readAll(hit, count);
    } else {
      if (onlyCached) throw new Error(`${name} is not kept`);
      const response = await fetch(url, {priority});
      if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
      bytes = await readAll(response, count);
      if (cache) cache.put(url, new Response(bytes.slice(0))).catch(() => {});
    }
    // Whatever the transfer said, the bar ends at the file's full size.
    progress.received += expected - counted;
    progress.onChange();
    return bytes;
  } catch (error) {
    progress.received -= counted;
    throw new DownloadError(name, error);
  }
};

const dataFiles = (scale) => [`chainballs-${scale}x.data.js`, `chainballs-${scale}x.data`];

// What a visit at this scale downloads, for the bar's total.
export const filesFor = (scale) => ['tune.js', 'tune.wasm', 'chainballs.js', 'chainballs.wasm', ...dataFiles(scale)];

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
