// What the page keeps and shows of the play: the game's score line said in the page's
// language (large where the field is narrow, and in a live region, so a screen reader hears
// the count and a level passed), and the level a reload of this tab comes back to. A phone discards a page in the background, or reloads it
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

// The field keeps the game's own Russian line; the page says it in English, or in Russian
// where the browser prefers Russian.
const WORDS = {
  en: {count: (caught, target, balls) => `Caught ${caught} of ${balls} balls (${target} needed)`,
       passed: 'Level passed! ', won: 'Game won! '},
  ru: {count: (caught, target, balls) => `Поймано ${caught} из ${balls} (нужно ${target})`,
       passed: 'Уровень пройден! ', won: 'Игра пройдена! '},
};
const preferred = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
export const language = /^ru\b/i.test(preferred) ? 'ru' : 'en';
scoreLine.lang = language;

// The game's line: "шарики: <caught>/<target> из <balls>", and " ВЫ ПРОШЛИ ИГРУ" after the
// last level passed.
export const sayScore = (line, words = WORDS[language]) => {
  const found = /(\d+)\/(\d+)\D+(\d+)/.exec(line);
  if (!found) return line;
  const [caught, target, balls] = found.slice(1).map(Number);
  const news = /ПРОШЛИ ИГРУ/.test(line) ? words.won : caught >= target ? words.passed : '';
  return news + words.count(caught, target, balls);
};

export const showScore = (line) => {
  const said = sayScore(line);
  if (scoreLine.textContent !== said) scoreLine.textContent = said;
};
