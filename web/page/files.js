// The build's files for the page, each proven whole against the build's list (size and
// SHA-256) before it is used: the kept copy where this build's cache has one, else the
// network's. The service worker alone writes the cache (sw.js): this module only reads it, and
// a fetch of a file the worker keeps goes through the worker, which keeps what it brings.
// It runs in the page's keeper worker (keeper.js), where the hashing leaves the page's thread
// alone, or on the page where there is no such worker.
import {BUILD} from './facts.js';
import {PROOF_HEADER, isTune, isWhole, sha256} from './proof.js';

// Beside the page: this module lies in its page/ folder, wherever it runs.
const address = (name) => new URL(`../${name}?v=${BUILD.id}`, import.meta.url).href;

// This build's kept copy of a file, or undefined (none, or no cache here). Matched, not
// opened: opening would make the cache, which is the worker's to make.
const keptCopy = (url) => {
  if (!self.caches || !self.isSecureContext) return Promise.resolve(undefined);
  return caches.match(url, {cacheName: BUILD.cache});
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

// A failed download: which file, and why. kind: 'line' (no answer: the network is down or
// dropped the transfer), 'server' (an answer other than the file; status: its HTTP status),
// 'damaged' (it arrived, twice, other than the build made it), 'missing' (not kept, and the
// network was not to be asked).
// dropped: a kept copy was found damaged on the way.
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

// ---- Files the page makes (the composed tune) ----

// What a file the page made must be besides whole: 'tune', a whole WAV file.
const CHECKS = {tune: isTune};

// Whether a file the page made is kept, unread and unproven (kept: the bytes, proven).
export const isKept = async (name) => !!await keptCopy(address(name)).catch(() => undefined);

// A file the page made, kept with the build's, when its bytes are still those it was kept
// with and its check (CHECKS) passes; else null (a damaged copy is kept over once made again).
export const kept = async (name, checkName) => {
  const check = CHECKS[checkName] || (() => true);
  try {
    const hit = await keptCopy(address(name));
    if (!hit) return null;
    const bytes = await hit.arrayBuffer();
    if (hit.headers.get(PROOF_HEADER) === await sha256(bytes) && check(bytes)) return bytes;
    console.warn(`chainballs: the kept ${name} was damaged; making it again`);
  } catch {
    // nothing usable kept
  }
  return null;
};

// ---- The build's files ----

// Copies of the files a first visit downloaded, for the service worker to keep when it installs
// (it would otherwise download them again): by name.
const downloaded = new Map();

// The copies, handed over once: [[name, bytes], ...].
export const fresh = () => {
  const files = [...downloaded];
  downloaded.clear();
  return files;
};

// One of the build's files as an ArrayBuffer: from this build's cache when the kept copy is
// whole, else fetched (the service worker answers with its kept copy, or the network's, which
// it keeps; with no worker, the network). A kept copy that is not whole is fetched again (the
// worker drops it); one the network brings damaged is asked for once more past the browser's
// HTTP cache. onlyCached: never ask the network. hand: a copy of what the network brings is
// kept for the service worker (fresh), which no worker answered. received(n): n more bytes
// arrived (fewer where n < 0).
export const download = async (name, {onlyCached = false, priority = 'auto', hand = false} = {},
  received = () => {}) => {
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
  let dropped = false;
  try {
    const hit = await keptCopy(url);
    if (hit) {
      const bytes = await readAll(hit, count);
      if (await isWhole(bytes, proof)) return done(bytes);
      console.warn(`chainballs: the kept ${name} was damaged (${bytes.byteLength} of ${proof[0]} bytes); fetching it again`);
      uncount();
      dropped = true;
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
      if (hand) downloaded.set(name, bytes.slice(0));
      return done(bytes);
    }
    length = bytes.byteLength;
    console.warn(`chainballs: ${name} arrived damaged (${length} of ${proof[0]} bytes)`);
    uncount();
  }
  throw new DownloadError(name, 'damaged', `arrived damaged twice (${length} of ${proof[0]} bytes)`, {dropped});
};

