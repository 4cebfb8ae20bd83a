// The page's start: its layout, its buttons and what it shows of the game, then the load
// (load.js). What the game tells the page is answered here, by name (link.js: heard).
import {startLayout} from './layout.js';
import {hasFailed, report, watchErrors} from './lines.js';
import {showEnded, showMuted, startControls} from './controls.js';
import {forgetLevel, keepLevel, showScore} from './play.js';
import {awaitFirstTouch, muteTune, pauseSound, tune} from './sound.js';
import {heard} from './link.js';
import {pressMute} from './input.js';
import {load} from './load.js';

Object.assign(heard, {
  report,
  score: showScore,
  level: keepLevel,
  title: (title) => {
    document.title = title;
  },
  // The game's mute, from its M key or the Sound button: heard and shown.
  muted: (on) => {
    muteTune(!!on);
    showMuted(!!on);
  },
  tune,
  tunePaused: pauseSound,
  // The exit button ends the game: a reload, or Play again, starts at the first level.
  ended: () => {
    forgetLevel();
    showEnded();
  },
});

watchErrors();
awaitFirstTouch(() => !hasFailed());
startControls({toggleMute: pressMute});
load(startLayout());
