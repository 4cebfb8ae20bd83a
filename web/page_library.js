// What the program and its page say to each other (declared in
// src/platform/system/web/page.h): the program tells the page by name, asks the host for a
// fact by name, and takes the context the host made. The program's host (web/host.js, in a
// worker that holds the canvas or on the page) sets Module.page before the program runs:
// {tell(name, args), fact(name), context()}. Without one, every call falls back quietly.
mergeInto(LibraryManager.library, {
  $chainballsHost: function (name) {
    var page = Module['page'];
    return page && typeof page[name] == 'function' ? page[name] : null;
  },

  chainballs_page_tell__deps: ['$chainballsHost'],
  chainballs_page_tell: function (name, text, count, a, b, c) {
    var tell = chainballsHost('tell');
    if (!tell) return 0;
    var args = text ? [UTF8ToString(text)] : [];
    var numbers = [a, b, c];
    for (var i = 0; i < count && i < 3; ++i) args.push(numbers[i]);
    return tell(UTF8ToString(name), args) ? 1 : 0;
  },

  chainballs_page_fact__deps: ['$chainballsHost'],
  chainballs_page_fact: function (name) {
    var fact = chainballsHost('fact');
    var value = fact ? fact(UTF8ToString(name)) : 0;
    value = typeof value == 'boolean' ? +value : value;
    return typeof value == 'number' && isFinite(value) ? value : 0;
  },

  // The host's WebGL 2 check made this canvas's context with the page's attributes; the
  // program registers that context itself (a second request for it, on a canvas in a worker,
  // is refused by some browsers). Without a page, one made with the renderer's attributes.
  chainballs_page_context__deps: ['$GL', '$chainballsHost'],
  chainballs_page_context: function () {
    var canvas = Module['canvas'];
    if (!canvas) return 0;
    var attributes = {alpha: false, depth: false, stencil: false, antialias: false};
    var asked = {majorVersion: 2, minorVersion: 0};
    for (var name in attributes) asked[name] = attributes[name];
    try {
      var made = chainballsHost('context');
      made = made ? made() : null;
      if (made) {
        var used = made.getContextAttributes() || {};
        for (var name in attributes) asked[name] = used[name];
        return GL.registerContext(made, asked) || 0;
      }
      return GL.createContext(canvas, asked) || 0;
    } catch (e) {
      console.warn('chainballs: no WebGL 2 context: ' + e);
      return 0;
    }
  },
});
