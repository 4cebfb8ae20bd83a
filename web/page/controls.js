// The page's own buttons, for what a phone has no key for: the game's sound, full screen,
// and a new game once the exit button has ended this one.

const stage = document.getElementById('stage');
const mute = document.getElementById('mute');
const full = document.getElementById('fullscreen');
const endedBox = document.getElementById('ended');
const again = document.getElementById('again');

let over = false;

// The game's mute state, as the game tells it.
export const showMuted = (on) => {
  if (silent) return;
  mute.textContent = on ? 'Sound: off' : 'Sound: on';
  mute.setAttribute('aria-pressed', String(on));
};

let silent = false;

// The game runs: its sound can be switched.
export const enableControls = () => {
  if (!over && !silent) mute.disabled = false;
};

// The game has no tune this time: nothing to switch.
export const showNoSound = () => {
  silent = true;
  mute.disabled = true;
  mute.textContent = 'Sound: none';
};

// The exit button closed the game: nothing plays, so nothing to mute; a new game instead.
export const showEnded = () => {
  over = true;
  mute.disabled = true;
  endedBox.hidden = false;
  again.focus();
};

const fullscreenElement = () => document.fullscreenElement || document.webkitFullscreenElement || null;

const toggleFullscreen = () => {
  if (fullscreenElement()) {
    (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    return;
  }
  const asked = (stage.requestFullscreen || stage.webkitRequestFullscreen).call(stage);
  // A phone turned on its side shows the field larger; where the browser allows it.
  Promise.resolve(asked).then(() => screen.orientation?.lock?.('landscape')).catch(() => {});
};

const showFullscreen = () => {
  full.textContent = fullscreenElement() ? 'Exit full screen' : 'Full screen';
};

// Pressed by a finger or the mouse (not a key), a button gives the focus back: the keys stay
// the game's, and Space would press the button again.
const pressed = (button, action) => button.addEventListener('click', (e) => {
  if (e.detail > 0) button.blur();
  action();
});

// Space and Enter on a focused page button press that button and do not reach the game,
// whose key listener on the window comes after this one.
const keepButtonKeys = (e) => {
  if (e.target instanceof HTMLButtonElement && (e.key === ' ' || e.key === 'Enter')) e.stopImmediatePropagation();
};

// toggleMute: asks the game to mute as for its M key; it says back whether it is muted now.
export const startControls = ({toggleMute}) => {
  for (const type of ['keydown', 'keypress', 'keyup']) window.addEventListener(type, keepButtonKeys, true);
  pressed(mute, toggleMute);
  if (document.fullscreenEnabled || document.webkitFullscreenEnabled) {
    full.hidden = false;
    pressed(full, toggleFullscreen);
    document.addEventListener('fullscreenchange', showFullscreen);
    document.addEventListener('webkitfullscreenchange', showFullscreen);
  }
  // A new game from the kept files: the service worker and this build's cache serve the
  // page and every file again, online or not.
  again.addEventListener('click', () => window.location.reload());
};
