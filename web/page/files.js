// The build's files, each proven whole against the build's list (size and SHA-256) and kept
// in this build's cache for playing offline; and the files the page makes, kept with their
// proof. It runs in the page's keeper worker (keeper.js), where the hashing and the copies for
// the cache leave the page's thread alone, or on the page where there is no such worker.
import {BUILD} from './facts.js';
import {isTune} from './compose.js';

// Beside the page: this module lies in its page/ folder, wherever it runs.
const address = (name) => new URL(`../${name}?v=${BUILD.id}`, import.meta.url).href;

const openCache = () => {
  if (!self.caches || !self.isSecureContext) return Promise.resolve(null);
  return caches.open(BUILD.cache).catch(() => null);
};

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

const sha256 = async (bytes) => hex(await crypto.subtle.digest('SHA-256', bytes));

// Whether bytes are the file the build made: its size, and its SHA-256 where the browser can
// hash (a secure context; elsewhere nothing is kept, and a cut file shows in its size).
const isWhole = async (bytes, [size, sha]) =>
  bytes.byteLength === size && (!self.crypto || !crypto.subtle || await sha256(bytes) === sha);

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

// A failed download: which file, and why. kind: 'line' (no answer: the network is down or
// dropped the transfer), 'server' (an answer other than the file; status: its HTTP status),
// 'damaged' (it arrived, twice, other than the build made it), 'missing' (not kept, and the
// network was not to be asked).
// dropped: a kept copy was found damaged and dropped on the way.
export class DownloadError extends Error {
  constructor(file, kind, detail, {status = 0, dropped = false} = {}) {
    super(`${file}: ${detail}`);
    this.file = file;
    this.kind = kind;
    this.detail = detail;
    this.status = status;
    this.dropped = dropped;
  }
}

// Kept where the storage has room (the service worker says whether the whole game was).
const put = (cache, url, response) => cache.put(url, response).catch(() => {});

// A body for the cache: a Blob holds its own copy of the bytes (which go on to the program)
// and is stored without the page's thread copying them again, which a buffer given as the
// body costs (hundreds of milliseconds for the tune on a phone).
const bodyOf = (bytes) => new Blob([bytes]);

// ---- Files the page makes (the composed tune) ----

// Their proof is their SHA-256, kept beside them when they are made.
const PROOF_HEADER = 'X-Chainballs-SHA256';

// What a file the page made must be besides whole: 'tune', a whole WAV file.
const CHECKS = {tune: isTune};

// A file the page made, kept with the build's, when its bytes are still those it was kept
// with and its check (CHECKS) passes; else null, a damaged copy dropped.
export const kept = async (name, checkName) => {
  const check = CHECKS[checkName] || (() => true);
  try {
    const cache = await openCache();
    const hit = cache ? await cache.match(address(name)) : null;
    if (!hit) return null;
    const bytes = await hit.arrayBuffer();
    if (hit.headers.get(PROOF_HEADER) === await sha256(bytes) && check(bytes)) return bytes;
    console.warn(`chainballs: the kept ${name} was damaged; making it again`);
    await cache.delete(address(name));
  } catch {
    // nothing usable kept
  }
  return null;
};

// Keeps a file the page made with its proof (a copy: the bytes go on to the program).
export const keep = async (name, bytes) => {
  try {
    const cache = await openCache();
    if (!cache) return;
    const body = bodyOf(bytes);
    await put(cache, address(name), new Response(body, {headers: {[PROOF_HEADER]: await sha256(bytes)}}));
  } catch {
    // played, not kept
  }
};

// ---- The build's files ----

// One of the build's files as an ArrayBuffer: from this build's cache when the kept copy is
// whole, else from the network (then kept). A copy that is not whole is dropped and fetched
// again; one the network brings damaged is asked for once more past the browser's HTTP cache.
// onlyCached: never ask the network. received(n): n more bytes arrived (fewer where n < 0).
export const download = async (name, {onlyCached = false, priority = 'auto'} = {}, received = () => {}) => {
  const url = address(name);
  const proof = BUILD.files[name];
  let counted = 0;
  const count = (n) => {
    counted += n;
    received(n);
  };
  const uncount = () => {
    received(-counted);
    counted = 0;
  };
  const done = (bytes) => {
    // Whatever the transfer said, the bar ends at the file's full size.
    received(proof[0] - counted);
    return bytes;
  };
  const cache = await openCache();
  let dropped = false;
  try {
    const hit = cache ? await cache.match(url) : null;
    if (hit) {
      const bytes = await readAll(hit, count);
      if (await isWhole(bytes, proof)) return done(bytes);
      console.warn(`chainballs: the kept ${name} was damaged (${bytes.byteLength} of ${proof[0]} bytes); fetching it again`);
      uncount();
      dropped = true;
      await cache.delete(url);
    }
  } catch {
    uncount();  // storage unreadable: the network
  }
  if (onlyCached) throw new DownloadError(name, 'missing', 'not kept', {dropped});
  let length = 0;
  for (const mode of ['default', 'reload']) {
    let response;
    let bytes;
    try {
      response = await fetch(url, {priority, cache: mode});
      if (response.ok) bytes = await readAll(response, count);
    } catch (error) {
      uncount();
      throw new DownloadError(name, 'line', String(error), {dropped});
    }
    if (!response.ok) {
      uncount();
      throw new DownloadError(name, 'server', `HTTP ${response.status}`, {status: response.status, dropped});
    }
    if (await isWhole(bytes, proof)) {
      if (cache) put(cache, url, new Response(bodyOf(bytes)));
      return done(bytes);
    }
    length = bytes.byteLength;
    console.warn(`chainballs: ${name} arrived damaged (${length} of ${proof[0]} bytes)`);
    uncount();
  }
  throw new DownloadError(name, 'damaged', `arrived damaged twice (${length} of ${proof[0]} bytes)`, {dropped});
};

