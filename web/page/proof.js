// Whether bytes are whole: a file of the build by its size and SHA-256, the composed tune as a
// whole WAV file. Written once for both readers of the build's cache: the page imports this
// module, and web/page.cmake writes the same lines into sw.js (a service worker in some
// browsers cannot be a module), without their `export`s.

export const sha256 = async (bytes) =>
  Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)), (b) => b.toString(16).padStart(2, '0'))
    .join('');

// proof: [size, SHA-256] from the build's list. Where the browser cannot hash (not a secure
// context: nothing is kept there) the size alone shows a file cut short.
export const isWhole = async (bytes, [size, sha]) =>
  bytes.byteLength === size && (!self.crypto || !crypto.subtle || await sha256(bytes) === sha);

// RIFF's header, the WAVE form, and the length RIFF gives the file (a copy cut short, or
// grown, fails it).
export const isTune = (bytes) => {
  if (bytes.byteLength < 44) return false;
  const view = new DataView(bytes);
  const tag = (at) => String.fromCharCode(...new Uint8Array(bytes, at, 4));
  return tag(0) === 'RIFF' && tag(8) === 'WAVE' && view.getUint32(4, true) === bytes.byteLength - 8;
};

// A file the page made is kept with its SHA-256 in this header, and is whole when its bytes
// still have it and its check passes.
export const PROOF_HEADER = 'X-Chainballs-SHA256';
