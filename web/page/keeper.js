// The page's keeper, a module worker: reads and downloads the build's files and proves them
// whole (files.js) away from the page's thread, and hands each over without a copy (calls.js).
// {received} tells the page's bar of bytes as they arrive.
import {answerCalls} from './calls.js';
import {DownloadError, download, fresh, kept} from './files.js';

answerCalls({
  download: (name, options) => download(name, options, (n) => self.postMessage({received: n})),
  kept,
  fresh,
}, (why) => {
  if (why instanceof DownloadError) {
    const {file, kind, detail, status, dropped} = why;
    return {download: {file, kind, detail, status, dropped}};
  }
  // Not a download's failure: the page does it itself.
  console.warn(`chainballs: the keeper could not do it: ${why}`);
  return {broken: true};
});
