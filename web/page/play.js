// What the page keeps and shows of the play: the game's score line (large where the field is
// narrow, and in a live region, so a screen reader hears a level passed), and the level a
// reload of this tab comes back to. A phone discards a page in the background, or reloads it
// when memory runs short, though the player never quit: the tab's session storage keeps the
// level. A new tab starts at the first level, and so does a new game after the exit button.

const KEY = 'chainballs-level';
const scoreLine = document.getElementById('score');

// Storage a browser refuses (a sandboxed frame, storage turned off) keeps nothing.
const session = (use) => {
  try {
    return use(window.sessionStorage);
  } catch {
    return null;
  }
};

// The level kept for this tab; 0 (the first) when none.
export const keptLevel = () => {
  const level = Number(session((s) => s.getItem(KEY)));
  return Number.isInteger(level) && level >= 0 ? level : 0;
};

// The game tells both on every count of its score (ten a second): only a change is written,
// and only a new line is said again.
let keptNow = null;
export const keepLevel = (level) => {
  if (level === keptNow) return;
  keptNow = level;
  session((s) => s.setItem(KEY, String(level)));
};

export const forgetLevel = () => {
  keptNow = null;
  session((s) => s.removeItem(KEY));
};

export const showScore = (line) => {
  if (scoreLine.textContent !== line) scoreLine.textContent = line;
};
