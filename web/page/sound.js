// The game's sound, played by the page with its own audio context: the program (in a worker
// that has no audio, or on this thread) hands over what to play (web/page_library.js).

const Context = () => window.AudioContext || window.webkitAudioContext;

let context = null;
let listener = null;  // the game's mute: the gain every sound passes
let level = 1;
let playing = null;
let suspendedHere = false;

// Whether this browser plays sound at all.
export const canSound = () => typeof Context() === 'function';

// Made on the player's first touch or key: a browser lets sound start only from one, and a
// context is costly to make, so a visit that is never touched makes none.
export const prepareSound = () => {
  if (context || !canSound()) return;
  try {
    context = new (Context())();
  } catch (why) {
    console.warn(`chainballs: no sound: ${why}`);
    return;
  }
  listener = context.createGain();
  listener.gain.value = level;
  listener.connect(context.destination);
  if (context.state === 'suspended') context.resume().catch(() => {});
};

const stop = () => {
  if (!playing) return;
  try {
    playing.stop();
  } catch {
    // never started
  }
  playing.disconnect();
  playing = null;
};

// Samples as OpenAL gives them (8 bits unsigned or 16 bits signed, little-endian, channels
// interleaved) to the audio context's planes.
const bufferOf = ({channels, bits, rate, samples}) => {
  const frames = samples.byteLength / (channels * bits / 8);
  const buffer = context.createBuffer(channels, frames, rate);
  const from = bits === 16 ? new Int16Array(samples) : new Uint8Array(samples);
  const scale = bits === 16 ? 1 / 32768 : 1 / 128;
  const offset = bits === 16 ? 0 : 128;
  for (let c = 0; c < channels; ++c) {
    const plane = buffer.getChannelData(c);
    for (let i = 0, j = c; i < frames; ++i, j += channels) plane[i] = (from[j] - offset) * scale;
  }
  return buffer;
};

const play = (detail) => {
  prepareSound();
  if (!context) return;
  stop();
  const source = context.createBufferSource();
  source.buffer = bufferOf(detail);
  source.loop = detail.loop;
  source.playbackRate.value = detail.pitch;
  const gain = context.createGain();
  gain.gain.value = detail.gain;
  source.connect(gain).connect(listener);
  source.start();
  playing = source;
};

// What the program says of its sound: 'play' (the samples and how), 'gain' (the listener's,
// the game's mute) and 'stop'.
export const sound = (what, detail) => {
  if (what === 'play') {
    play(detail);
  } else if (what === 'gain') {
    level = detail;
    if (listener) listener.gain.value = detail;
  } else if (what === 'stop') {
    stop();
  }
};

// Held still while the page is hidden: only a sound that plays is suspended, and only what
// was suspended here is resumed.
export const pauseSound = (paused) => {
  if (!context) return;
  if (paused) {
    if (context.state !== 'running') return;
    suspendedHere = true;
    context.suspend();
  } else if (suspendedHere) {
    suspendedHere = false;
    context.resume();
  }
};

// What plays, for the page's tests: the context's state and the game's gain; null before any.
export const soundFigures = () => (context ? {state: context.state, gain: listener.gain.value} : null);
