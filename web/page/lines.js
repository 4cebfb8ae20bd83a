// The page's lines for the player: the loading status, and the game's own report line once
// it runs. A failure that ends the game's chances is said once, in the player's words, with
// what may help (a reload only where one can); later errors go to the console only.

const statusLine = document.getElementById('status');
const reportLine = document.getElementById('report');
const noteLine = document.getElementById('note');

const state = {failed: false, started: false};

export const hasFailed = () => state.failed;

// The game has drawn its first frame: from now on its lines go beside the field.
export const markStarted = () => {
  state.started = true;
};

export const fail = (text) => {
  console.error(text);
  if (state.failed) return;
  state.failed = true;
  const line = state.started ? reportLine : statusLine;
  line.textContent = text;
  line.className = 'failed';
  document.getElementById('bar').className = 'failed';
};

export const showStatus = (text) => {
  if (!state.failed) statusLine.textContent = text;
};

// A line the program reports (an error it lives with).
export const report = (text) => {
  console.error(text);
  if (!state.failed) reportLine.textContent = text;
};

// The tune could not be made (cause: what went wrong): the game plays without it.
export const tuneFailed = (cause) => {
  report(`No music this time: the tune could not be made (${cause}).`);
};

// A quiet word beside the game, for what the player may want to know but need not act on now.
export const note = (text) => {
  console.warn(`chainballs: ${text}`);
  noteLine.textContent = text;
};

// Why a file the game needs did not arrive (a DownloadError of downloads.js), and what may help.
export const downloadFailed = (failure) => {
  console.error(failure);
  const file = failure.file || 'the game';
  const offline = navigator.onLine === false;
  const damagedCopy = failure.dropped ? `The kept copy of ${file} was damaged and ` : '';
  switch (failure.kind) {
    case 'line':
    case 'missing':
      fail(damagedCopy
        ? `${damagedCopy}${offline ? 'this device is offline' : 'the network did not answer'}: reload once it is online to fetch it again.`
        : offline ? `Could not download ${file}: this device is offline. Reload once it is online.`
                  : `Could not download ${file}: the connection failed. Reload to try again.`);
      break;
    case 'server':
      fail(`Could not download ${file}: the server ${failure.status === 404 ? 'has not got it' : 'failed'} ` +
           `(HTTP ${failure.status}). Try again later.`);
      break;
    case 'damaged':
      fail(`${file} arrives damaged: something between this device and the server changes it. ` +
           'Try again on another network.');
      break;
    default:
      fail(`Could not download ${file}. Reload to try again.`);
  }
};

// The program itself stopped (a fault of its own: the files it runs from were whole).
export const failUnexpectedly = () => fail('chainballs stopped unexpectedly. Reload the page to play again.');

export const watchErrors = () => {
  window.addEventListener('error', (e) => {
    if (/ResizeObserver/.test(e.message)) return;  // a layout notice, not a fault
    console.error(e.error || e.message);
    failUnexpectedly();
  });
};
