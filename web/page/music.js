// The game's tune for the page: kept from an earlier visit, else composed (compose.js) while
// the rest downloads and then kept; once here, played by the page (sound.js) from the
// player's first touch.
import {BUILD} from './facts.js';
import {tuneFailed} from './lines.js';
import {DownloadError, download} from './downloads.js';
import {keep} from './update.js';
import {composeTune} from './compose.js';
import {showNoSound} from './controls.js';
import {canSound, onSoundStart, takeTune} from './sound.js';
import {figures, times} from './figures.js';

// The composed tune, as this build keeps it.
export const TUNE = 'tune.wav';

figures.composeTune = async () => {
  const [script, composer] = await Promise.all([download(BUILD.composer.script), download(BUILD.composer.binary)]);
  return (await composeTune(script, composer)).byteLength;
};

// The tune: the kept one, else composed (the composer first: composing takes a while) and then
// kept, so a later start, offline or on a line that hardly answers, skips the wait.
// composing(on) hears when the composing starts and ends.
export const tuneFor = (keptTune, composing) => {
  if (keptTune) return Promise.resolve(keptTune);
  return Promise.all([download(BUILD.composer.script, {priority: 'high'}), download(BUILD.composer.binary, {priority: 'high'})])
    .then(([script, composer]) => {
      times.composeStart = performance.now();
      composing(true);
      const done = () => {
        times.composeEnd = performance.now();
        composing(false);
      };
      // Kept before it goes on (the keeper hands it back).
      const composed = composeTune(script, composer).then((wav) => keep(TUNE, wav));
      composed.then(done, done);
      return composed;
    });
};

// The game starts without its tune; it joins once here and the page has been touched.
export const joinTune = (tune) => {
  // Silent, the page saying why.
  const silent = (why) => {
    tuneFailed(why instanceof DownloadError ? `${why.file} did not arrive` : why);
    showNoSound();
  };
  onSoundStart(() => {
    times.soundStart = performance.now();
  }, silent);
  if (!canSound()) {
    showNoSound();
    return;
  }
  tune.then((wav) => {
    times.tuneIn = performance.now();
    takeTune(wav);
  }, silent);
};
