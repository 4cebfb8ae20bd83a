// The page's side of the service worker (sw.js), the one keeper of the build's cache: it is
// registered once the game shows, says whether it kept this build, is handed what a first visit
// downloaded and the tune the page composed, to keep, and names the build it keeps where this
// one's files would not come; once a newer build is kept whole and has taken over, the player
// is offered it. The browser looks for a newer build at every visit; the page looks again once
// the line has been back for a while, when it is shown again, and every half hour while it is
// shown (a hidden page wakes for nothing).
import {BUILD} from './facts.js';
import {buffersIn} from './calls.js';
import {fresh} from './downloads.js';

const workers = navigator.serviceWorker && window.isSecureContext ? navigator.serviceWorker : null;
const LOOK_EVERY_MS = 30 * 60 * 1000;
const LINE_SETTLES_MS = 10 * 1000;

let registered;
const registration = new Promise((resolve) => {
  registered = resolve;
});

// The player's way to the newer build: at once, or on the next visit (the newer worker serves
// it); never on its own, which could cut a level short.
const offer = document.getElementById('newer');

const offerNewer = () => {
  if (!offer.hidden) return;
  offer.hidden = false;
  offer.addEventListener('click', () => window.location.reload());
};

// The build the controlling worker keeps whole on this device, or null (none, or no answer).
const keptBuild = () => new Promise((resolve) => {
  const worker = workers && workers.controller;
  if (!worker) {
    resolve(null);
    return;
  }
  const channel = new MessageChannel();
  channel.port1.onmessage = (e) => resolve(e.data);
  setTimeout(() => resolve(null), 1000);
  worker.postMessage('chainballs: kept build?', [channel.port2]);
});

// A worker takes over only once it has kept its build whole: a newer one while this page plays
// is a newer build ready (the first visit's own worker is this build's).
if (workers) {
  workers.addEventListener('controllerchange', async () => {
    const kept = await keptBuild();
    if (kept && kept !== BUILD.id) offerNewer();
  });
}

const look = () => registration.then((r) => r && r.update()).catch(() => {});

const lookNowAndThen = () => {
  let timer = 0;
  let settling = 0;
  const every = () => {
    clearInterval(timer);
    timer = document.hidden ? 0 : setInterval(look, LOOK_EVERY_MS);
  };
  // A line that comes back often drops again at once, and a visit starting then wants it.
  window.addEventListener('online', () => {
    clearTimeout(settling);
    if (!document.hidden) settling = setTimeout(look, LINE_SETTLES_MS);
  });
  window.addEventListener('offline', () => clearTimeout(settling));
  document.addEventListener('visibilitychange', () => {
    every();
    if (document.hidden) clearTimeout(settling);
    else look();
  });
  every();
};

// Registers the worker that keeps the game whole for offline visits; heard(message) hears
// whether this build was kept: {kept: true}, or {kept: false, why: 'quota' or the fault,
// older: whether an older build is still kept}.
export const keepForOffline = (heard) => {
  if (!workers) return;
  workers.addEventListener('message', (event) => {
    const said = event.data && event.data.chainballs;
    if (!said || said.build !== BUILD.id) return;
    if (said.give && event.ports[0]) give(event.ports[0]);
    else heard(said);
  });
  workers.register('sw.js').then(registered, (e) => {
    console.warn(`chainballs: no offline copy: ${e}`);
    registered(null);
    // Nobody will ask for the copies.
    fresh().catch(() => {});
  });
  lookNowAndThen();
};

// This build's worker, installing, asks for what the page downloaded: handed over once (the
// copies go), on the port it sent.
const give = async (port) => {
  const files = await fresh().catch(() => []);
  port.postMessage(files, buffersIn(files));
};

// Files the page made (the tune), by name, until a worker is registered.
const made = new Map();

const handMade = () => registration.then((r) => {
  const worker = r && (r.installing || r.waiting || r.active);
  for (const [name, bytes] of worker ? made : []) {
    worker.postMessage({chainballs: {build: BUILD.id, keep: name, bytes}}, [bytes]);
  }
  made.clear();
});

// Hands a file the page made (the tune) to the worker to keep with this build; the bytes come
// back at once, for the game. The worker is handed a copy once it is registered (after the
// first frame): the newest one, which keeps it when it is this build's.
export const keep = (name, bytes) => {
  if (workers) {
    made.set(name, bytes.slice(0));
    handMade();
  }
  return Promise.resolve(bytes);
};

// Where this build's files would not come (a new build laid half on the server) and an older
// build is kept whole, the player gets that one (once: a page sent there stays). Whether the
// page is going there.
export const playKeptBuild = async () => {
  if (new URL(window.location.href).searchParams.has('kept')) return false;
  const kept = await keptBuild();
  if (!kept || kept === BUILD.id) return false;
  console.warn(`chainballs: this build's files would not come; playing the kept build ${kept}`);
  window.location.replace('./?kept');
  return true;
};
