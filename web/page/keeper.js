// The page's keeper, a module worker: downloads the build's files, proves them whole and keeps
// them (files.js) away from the page's thread, and hands each over without a copy. Every
// message asks one call, {id, op, args}, and is answered once by {id, bytes} or
// {id, failure}; {received} tells the page's bar of bytes as they arrive.
import {DownloadError, download, keep, kept} from './files.js';

const calls = {
  download: (name, options) => download(name, options, (n) => self.postMessage({received: n})),
  kept,
  // The bytes go back to the page, kept or not.
  keep: async (name, bytes) => {
    await keep(name, bytes);
    return bytes;
  },
};

self.onmessage = async ({data: {id, op, args}}) => {
  try {
    const bytes = await calls[op](...args);
    self.postMessage({id, bytes}, bytes ? [bytes] : []);
  } catch (why) {
    if (why instanceof DownloadError) {
      const {file, kind, detail, status, dropped} = why;
      self.postMessage({id, failure: {file, kind, detail, status, dropped}});
    } else {
      // Not a download's failure: the page does it itself.
      console.warn(`chainballs: the keeper could not ${op}: ${why}`);
      self.postMessage({id, broken: true});
    }
  }
};
