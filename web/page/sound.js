// The game's tune, played by the page: the bytes the page kept or composed are decoded once
// (decodeAudioData) after the player's first touch or key, looped, and muted, paused and
// stopped as the game says. The program (in a worker that has no audio) only says when.

const Context = () => window.AudioContext || window.webkitAudioContext;

let context = null;
let output = null;  // the game's mute: the gain the tune passes
let wav = null;     // the tune's bytes, until decoded
let decoding = null;
let buffer = null;
let playing = null;
let wanted = false;  // the game asked for its tune and has not stopped it
let muted = false;
let suspendedHere = false;
let held = false;  // the game holds the tune still (the page is hidden)
let started = () => {};
let failed = () => {};

// Whether this browser plays sound at all.
export const canSound = () => typeof Context() === 'function';

// start() runs once the tune first sounds; fail(why) if it cannot be played.
export const onSoundStart = (start, fail) => {
  started = start;
  failed = fail;
};

const play = () => {
  if (!context || !buffer || !wanted || playing) return;
  playing = context.createBufferSource();
  playing.buffer = buffer;
  playing.loop = true;
  playing.connect(output);
  playing.start();
  started();
  started = () => {};
};

const decode = () => {
  if (!context || !wav || decoding) return;
  const bytes = wav;
  wav = null;
  decoding = context.decodeAudioData(bytes).then((decoded) => {
    buffer = decoded;
    play();
  }, (why) => failed(`the browser could not decode it: ${why}`));
};

// The tune's bytes, a whole WAV file: played once the page may sound.
export const takeTune = (bytes) => {
  wav = bytes;
  decode();
};

// Made on the player's first touch or key: a browser lets sound start only from one, and a
// context is costly to make, so a visit that is never touched makes none.
const prepare = () => {
  if (context || !canSound()) return;
  try {
    context = new (Context())();
  } catch (why) {
    console.warn(`chainballs: no sound: ${why}`);
    return;
  }
  output = context.createGain();
  output.gain.value = muted ? 0 : 1;
  output.connect(context.destination);
  if (context.state === 'suspended') context.resume().catch(() => {});
  decode();
};

// Listens for the first touch or key that lets the page sound; before the page's other
// listeners, so that first key or tap meets the sound started.
export const awaitFirstTouch = (mayStart) => {
  const kinds = ['pointerdown', 'pointerup', 'touchend', 'keydown', 'click'];
  const heard = () => {
    // Browsers grant sound on some of these only (a touch counts once lifted).
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    for (const kind of kinds) window.removeEventListener(kind, heard, true);
    if (mayStart()) prepare();
  };
  for (const kind of kinds) window.addEventListener(kind, heard, true);
};

// What the game says of its tune: 'play' (looping, from the first touch on) or 'stop'.
export const tune = (what) => {
  wanted = what === 'play';
  if (wanted) {
    play();
  } else if (playing) {
    playing.stop();
    playing.disconnect();
    playing = null;
  }
};

// The game's mute (its M key, the page's Sound button).
export const muteTune = (on) => {
  muted = !!on;
  if (output) output.gain.value = muted ? 0 : 1;
};

// Held still while the page is hidden: only a sound that plays is suspended, and only what
// was suspended here is resumed.
export const pauseSound = (paused) => {
  held = !!paused;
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

// What plays, for the page's tests: the context's state, the game's gain and whether the game
// holds the tune still; null before any context.
export const soundFigures = () => (context ? {state: context.state, gain: output.gain.value, held} : null);
