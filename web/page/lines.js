// The page's lines for the player: the loading status, and the game's own report line once
// it runs. A failure that ends the game's chances is said once, in the player's words; later
// errors go to the console only.

const statusLine = document.getElementById('status');
const reportLine = document.getElementById('report');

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

export const failUnexpectedly = () => fail('chainballs stopped unexpectedly; reload the page to try again.');

export const watchErrors = () => {
  window.addEventListener('error', (e) => {
    console.error(e.error || e.message);
    if (/ResizeObserver/.test(e.message)) return;  // a layout notice, not a fault
    failUnexpectedly();
  });
};
