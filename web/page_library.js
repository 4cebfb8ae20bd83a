// What the program and its page say to each other: the one place the C++ side reaches
// JavaScript (declared, with the program's calls the page makes, in
// src/platform/window/web/page.h).
// The page's start-up sets Module.page before the program runs; every call here falls back
// quietly where Module.page, or the member it asks for, is missing (a page without it).
mergeInto(LibraryManager.library, {
  $chainballsPageMember: function (name) {
    var page = Module['page'];
    return page && typeof page == 'object' && name in page ? page[name] : undefined;
  },

  chainballs_page_scale__deps: ['$chainballsPageMember'],
  // Which scales the build draws is the program's to check (PageScale).
  chainballs_page_scale: function () {
    var scale = chainballsPageMember('scale');
    return Number.isInteger(scale) && scale > 0 ? scale : 0;
  },

  // The page's own WebGL 2 check made this canvas's context with the same attributes: a canvas
  // hands out the context it has. Without a page, the attributes the renderer draws with.
  chainballs_page_context__deps: ['$GL', '$chainballsPageMember'],
  chainballs_page_context: function () {
    var canvas = Module['canvas'];
    if (!canvas) return 0;
    var attributes = chainballsPageMember('webgl') ||
                     {alpha: false, depth: false, stencil: false, antialias: false};
    var asked = {};
    for (var name in attributes) asked[name] = attributes[name];
    asked.majorVersion = 2;
    asked.minorVersion = 0;
    try {
      return GL.createContext(canvas, asked) || 0;
    } catch (e) {
      return 0;
    }
  },

  chainballs_page_report__deps: ['$chainballsPageMember'],
  chainballs_page_report: function (line) {
    var report = chainballsPageMember('report');
    if (typeof report != 'function') return 0;
    report(UTF8ToString(line));
    return 1;
  },

  chainballs_page_muted__deps: ['$chainballsPageMember'],
  chainballs_page_muted: function (muted) {
    var tell = chainballsPageMember('muted');
    if (typeof tell == 'function') tell(!!muted);
  },

  chainballs_page_shown__deps: ['$chainballsPageMember'],
  chainballs_page_shown: function () {
    var shown = chainballsPageMember('shown');
    if (typeof shown == 'function') shown();
  },

  chainballs_page_ended__deps: ['$chainballsPageMember'],
  chainballs_page_ended: function () {
    var ended = chainballsPageMember('ended');
    if (typeof ended == 'function') ended();
  },

  chainballs_page_frames__deps: ['$chainballsPageMember'],
  chainballs_page_frames: function (frames, totalMs, worstMs) {
    var tell = chainballsPageMember('frames');
    return typeof tell == 'function' && tell(frames, totalMs, worstMs) ? 1 : 0;
  },

  chainballs_page_no_hover__deps: ['$chainballsPageMember'],
  chainballs_page_no_hover: function () {
    return chainballsPageMember('noHover') === true ? 1 : 0;
  },

  // The page calls `start` back once the sound may start (page.soundLater(go)).
  chainballs_page_sound_later__deps: ['$chainballsPageMember'],
  chainballs_page_sound_later: function (start) {
    var later = chainballsPageMember('soundLater');
    if (typeof later != 'function') return 0;
    later(function () { {{{ makeDynCall('v', 'start') }}}(); });
    return 1;
  },

  chainballs_page_score__deps: ['$chainballsPageMember'],
  chainballs_page_score: function (line) {
    var tell = chainballsPageMember('score');
    if (typeof tell == 'function') tell(UTF8ToString(line));
  },

  chainballs_page_level__deps: ['$chainballsPageMember'],
  chainballs_page_level: function (level) {
    var tell = chainballsPageMember('level');
    if (typeof tell == 'function') tell(level);
  },

  chainballs_page_kept_level__deps: ['$chainballsPageMember'],
  chainballs_page_kept_level: function () {
    var level = chainballsPageMember('keptLevel');
    return level === (level | 0) && level >= 0 && level <= 9 ? level : 0;
  },

  // The page suspends the sound it plays, and resumes only what it suspended.
  chainballs_tune_paused__deps: ['$chainballsPageMember'],
  chainballs_tune_paused: function (paused) {
    var tell = chainballsPageMember('tunePaused');
    if (typeof tell == 'function') tell(!!paused);
  },

  // [CSS width, CSS height, device pixel ratio, buffer width, buffer height] as the page last
  // said; zeros while it has not.
  chainballs_page_canvas__deps: ['$chainballsPageMember'],
  chainballs_page_canvas: function (cssW, cssH, ratio, bufferW, bufferH) {
    var canvas = Module['canvas'];
    var box = chainballsPageMember('canvasBox');
    box = typeof box == 'function' ? box() : null;
    var number = function (v) { return typeof v == 'number' && isFinite(v) && v > 0 ? v : 0; };
    {{{ makeSetValue('cssW', 0, 'box ? number(box[0]) : 0', 'double') }}};
    {{{ makeSetValue('cssH', 0, 'box ? number(box[1]) : 0', 'double') }}};
    {{{ makeSetValue('ratio', 0, 'box ? number(box[2]) : 0', 'double') }}};
    {{{ makeSetValue('bufferW', 0, 'canvas ? canvas.width | 0 : 0', 'i32') }}};
    {{{ makeSetValue('bufferH', 0, 'canvas ? canvas.height | 0 : 0', 'i32') }}};
  },

  chainballs_page_buffer: function (w, h) {
    var canvas = Module['canvas'];
    if (!canvas) return;
    if (canvas.width != w) canvas.width = w;
    if (canvas.height != h) canvas.height = h;
  },

  chainballs_page_title__deps: ['$chainballsPageMember'],
  chainballs_page_title: function (title) {
    var tell = chainballsPageMember('title');
    if (typeof tell == 'function') tell(UTF8ToString(title));
  },
});
