// Calls to a worker by number, both sides: every call is one message {id, op, args}, answered
// once by {id, value} or {id, failure}. Messages without an id are the worker's own news.

// The page's side. heard(data): the worker's news. Returns call(op, args, transfer), a promise
// of the value (rejected with the failure), and failAll(failure) for a worker that stopped.
export const callsTo = (worker, heard = () => {}) => {
  const waiting = new Map();
  let next = 0;
  worker.addEventListener('message', ({data}) => {
    if (!('id' in data)) {
      heard(data);
      return;
    }
    const {resolve, reject} = waiting.get(data.id);
    waiting.delete(data.id);
    if ('failure' in data) reject(data.failure);
    else resolve(data.value);
  });
  const call = (op, args, transfer = []) => new Promise((resolve, reject) => {
    const id = next++;
    waiting.set(id, {resolve, reject});
    worker.postMessage({id, op, args}, transfer);
  });
  const failAll = (failure) => {
    for (const {reject} of waiting.values()) reject(failure);
    waiting.clear();
  };
  return {call, failAll};
};

// The ArrayBuffers in a value, itself one or in a list of lists ([[name, bytes], ...]).
export const buffersIn = (value) => [value].flat(2).filter((part) => part instanceof ArrayBuffer);

// The worker's side: each call runs calls[op](...args); the value's ArrayBuffers go back
// without a copy. failureOf(error): what the page hears of a call that threw.
export const answerCalls = (calls, failureOf = String) => {
  self.onmessage = async ({data: {id, op, args}}) => {
    try {
      const value = await calls[op](...args);
      self.postMessage({id, value}, buffersIn(value));
    } catch (why) {
      self.postMessage({id, failure: failureOf(why)});
    }
  };
};
