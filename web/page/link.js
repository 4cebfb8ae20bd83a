// The link to the program's host (host.js): in a worker that holds the canvas, or on this
// thread where the browser cannot draw from a worker. The page sends {call, args} for the
// program's exported chainballs_<call> (input.js), and hears what the program tells by name in
// one table (`heard`, filled by whoever answers it).
import {canvas, replaceCanvas} from './layout.js';
import {failUnexpectedly} from './lines.js';
import {figures, times} from './figures.js';

// What the host says, by name; a name nobody hears is dropped.
export const heard = {};

let send = () => {};
let inWorker = false;

// A message to the host (transfer: what is handed over, not copied).
export const toHost = (message, transfer = []) => send(message, transfer);
// One of the program's calls, by name: chainballs_<name>(...args).
export const callProgram = (name, ...args) => send({call: name, args});

figures.resetFrames = () => send({fresh: true});

const hear = (name, args) => {
  if (Object.hasOwn(heard, name)) heard[name](...args);
};

export const runScript = (bytes) => new Promise((resolve, reject) => {
  const script = document.createElement('script');
  script.src = URL.createObjectURL(new Blob([bytes], {type: 'text/javascript'}));
  script.onload = resolve;
  script.onerror = reject;
  document.body.appendChild(script);
});

// The host in a worker, with the canvas handed over: whether it could draw there. A browser
// that cannot (no OffscreenCanvas, or no WebGL 2 in a worker) runs the host on this thread.
const hostInWorker = (script, webgl) => new Promise((resolve) => {
  let worker;
  let drawing;
  try {
    if (typeof canvas.transferControlToOffscreen !== 'function') {
      resolve(false);
      return;
    }
    worker = new Worker(URL.createObjectURL(new Blob([script], {type: 'text/javascript'})));
    drawing = canvas.transferControlToOffscreen();
  } catch (why) {
    console.warn(`chainballs: the game runs on the page: ${why}`);
    worker?.terminate();
    resolve(false);
    return;
  }
  let probing = true;
  const probed = (can) => {
    probing = false;
    if (!can) worker.terminate();
    resolve(can);
  };
  worker.onmessage = ({data: {name, args}}) => (probing && name === 'probed' ? probed(args[0]) : hear(name, args));
  worker.onerror = (e) => {
    e.preventDefault();
    console.error(e.message);
    if (probing) probed(false);
    else failUnexpectedly();
  };
  send = (message, transfer) => worker.postMessage(message, transfer);
  inWorker = true;
  worker.postMessage({probe: {canvas: drawing, webgl}}, [drawing]);
});

// The host on this thread, on a canvas the page can still draw on (one handed to a worker
// that could not draw is replaced by a new one): whether WebGL 2 is there.
const hostOnThePage = async (script, webgl) => {
  if (inWorker) {
    const fresh = canvas.cloneNode(false);
    canvas.replaceWith(fresh);
    replaceCanvas(fresh);
    inWorker = false;
  }
  await runScript(script);
  let can = false;
  const take = window.chainballsHost((name, args) => {
    if (name === 'probed') can = args[0];
    else hear(name, args);
  });
  delete window.chainballsHost;
  send = (message) => take(message, runScript);
  take({probe: {canvas, webgl}});
  return can;
};

// Starts the host, which makes the context the game will draw with (the slow part of a
// start), off this thread where the browser can; whether WebGL 2 is there.
export const startHost = async (script, webgl) => {
  const drawable = await hostInWorker(script, webgl);
  times.host = drawable ? 'worker' : 'page';
  return drawable || hostOnThePage(script, webgl);
};
