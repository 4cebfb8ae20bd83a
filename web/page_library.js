// What the program and its page say to each other: the one place the C++ side reaches
// JavaScript (declared, with the program's calls the page makes, in
// src/platform/window/web/page.h).
// The program's host (web/host.js, in a worker that holds the canvas or on the page) sets
// Module.page before the program runs, each member passing on to the page; every call here
// falls back quietly where Module.page, or the member it asks for, is missing.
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

  // The host's WebGL 2 check made this canvas's context with the same attributes: a canvas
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
      // The host's context itself, where it hands it over: a second request for it, on a
      // canvas in a worker, is refused by some browsers.
      var made = chainballsPageMember('context');
      made = typeof made == 'function' ? made() : null;
      if (made) return GL.registerContext(made, asked) || 0;
      return GL.createContext(canvas, asked) || 0;
    } catch (e) {
      console.warn('chainballs: no WebGL 2 context: ' + e);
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

  chainballs_page_buffer__deps: ['$chainballsPageMember'],
  chainballs_page_buffer: function (w, h) {
    var canvas = Module['canvas'];
    if (!canvas) return;
    if (canvas.width != w) canvas.width = w;
    if (canvas.height != h) canvas.height = h;
    var tell = chainballsPageMember('buffer');
    if (typeof tell == 'function') tell(w, h);
  },

  chainballs_page_title__deps: ['$chainballsPageMember'],
  chainballs_page_title: function (title) {
    var tell = chainballsPageMember('title');
    if (typeof tell == 'function') tell(UTF8ToString(title));
  },
});

// ---- The game's sound ----
// The OpenAL calls the game makes (src/media/web/page_audio.cpp), answered for the page: the
// names and the buffers live here, with the program; what sounds is handed to the page's
// `sound` (Module.page.sound: 'play' with the samples, 'gain', 'stop'), which plays it with its
// own audio context (the program may run in a worker, which has none). Where the page plays
// nothing, no device opens and the game is silent.
mergeInto(LibraryManager.library, {
  $chainballsAL: {
    device: 0, context: 0, current: 0, error: 0, next: 1,
    buffers: {}, sources: {}, playing: 0,
    // AL_INVALID_NAME, AL_INVALID_ENUM, AL_INVALID_VALUE, AL_INVALID_OPERATION
    fail: function (code) {
      if (!chainballsAL.error) chainballsAL.error = code;
    },
    tell: function (what, detail, transfer) {
      var sound = Module['page'] && Module['page']['sound'];
      if (typeof sound == 'function') sound(what, detail, transfer);
    },
    names: function (count, to, table, make) {
      if (!chainballsAL.current) return chainballsAL.fail(0xA004);
      if (count < 0) return chainballsAL.fail(0xA003);
      for (var i = 0; i < count; ++i) {
        var name = chainballsAL.next++;
        table[name] = make();
        {{{ makeSetValue('to', 'i * 4', 'name', 'i32') }}};
      }
    },
    drop: function (count, from, table, each) {
      if (!chainballsAL.current) return chainballsAL.fail(0xA004);
      for (var i = 0; i < count; ++i) {
        var name = {{{ makeGetValue('from', 'i * 4', 'i32') }}};
        if (name && !(name in table)) return chainballsAL.fail(0xA001);
      }
      for (var i = 0; i < count; ++i) {
        var name = {{{ makeGetValue('from', 'i * 4', 'i32') }}};
        if (each) each(name);
        delete table[name];
      }
    },
    source: function (name) {
      if (!chainballsAL.current) {
        chainballsAL.fail(0xA004);
        return null;
      }
      var source = chainballsAL.sources[name];
      if (!source) chainballsAL.fail(0xA001);
      return source || null;
    },
  },

  alcOpenDevice__deps: ['$chainballsAL'],
  alcOpenDevice: function (name) {
    if (chainballsAL.device || !(Module['page'] && typeof Module['page']['sound'] == 'function')) return 0;
    chainballsAL.device = 1;
    return chainballsAL.device;
  },
  alcCloseDevice__deps: ['$chainballsAL'],
  alcCloseDevice: function (device) {
    if (!device || device != chainballsAL.device || chainballsAL.context) return 0;
    chainballsAL.device = 0;
    return 1;
  },
  alcCreateContext__deps: ['$chainballsAL'],
  alcCreateContext: function (device, attributes) {
    if (!device || device != chainballsAL.device || chainballsAL.context) return 0;
    chainballsAL.context = 1;
    return chainballsAL.context;
  },
  alcDestroyContext__deps: ['$chainballsAL'],
  alcDestroyContext: function (context) {
    if (!context || context != chainballsAL.context) return;
    if (chainballsAL.playing) chainballsAL.tell('stop');
    chainballsAL.playing = 0;
    chainballsAL.buffers = {};
    chainballsAL.sources = {};
    if (chainballsAL.current == context) chainballsAL.current = 0;
    chainballsAL.context = 0;
  },
  alcMakeContextCurrent__deps: ['$chainballsAL'],
  alcMakeContextCurrent: function (context) {
    if (context && context != chainballsAL.context) return 0;
    chainballsAL.current = context;
    return 1;
  },
  alcGetCurrentContext__deps: ['$chainballsAL'],
  alcGetCurrentContext: function () {
    return chainballsAL.current;
  },
  alcGetContextsDevice__deps: ['$chainballsAL'],
  alcGetContextsDevice: function (context) {
    return context && context == chainballsAL.context ? chainballsAL.device : 0;
  },

  alGetError__deps: ['$chainballsAL'],
  alGetError: function () {
    var error = chainballsAL.error;
    chainballsAL.error = 0;
    return error;
  },

  alGenBuffers__deps: ['$chainballsAL'],
  alGenBuffers: function (count, names) {
    chainballsAL.names(count, names, chainballsAL.buffers, function () { return null; });
  },
  alDeleteBuffers__deps: ['$chainballsAL'],
  alDeleteBuffers: function (count, names) {
    chainballsAL.drop(count, names, chainballsAL.buffers);
  },
  // AL_FORMAT_MONO8, _MONO16, _STEREO8, _STEREO16: the samples are copied out of the program.
  alBufferData__deps: ['$chainballsAL'],
  alBufferData: function (name, format, data, size, rate) {
    if (!chainballsAL.current) return chainballsAL.fail(0xA004);
    if (!(name in chainballsAL.buffers)) return chainballsAL.fail(0xA001);
    var layout = {0x1100: [1, 8], 0x1101: [1, 16], 0x1102: [2, 8], 0x1103: [2, 16]}[format];
    if (!layout) return chainballsAL.fail(0xA002);
    var frame = layout[0] * layout[1] / 8;
    if (size < 0 || size % frame || rate <= 0) return chainballsAL.fail(0xA003);
    chainballsAL.buffers[name] = {channels: layout[0], bits: layout[1], rate: rate,
                                  samples: HEAPU8.slice(data, data + size).buffer};
  },

  alGenSources__deps: ['$chainballsAL'],
  alGenSources: function (count, names) {
    chainballsAL.names(count, names, chainballsAL.sources, function () {
      return {buffer: 0, loop: false, gain: 1, pitch: 1};
    });
  },
  alDeleteSources__deps: ['$chainballsAL'],
  alDeleteSources: function (count, names) {
    chainballsAL.drop(count, names, chainballsAL.sources, function (name) {
      if (chainballsAL.playing == name) {
        chainballsAL.playing = 0;
        chainballsAL.tell('stop');
      }
    });
  },
  // AL_BUFFER, AL_LOOPING
  alSourcei__deps: ['$chainballsAL'],
  alSourcei: function (name, param, value) {
    var source = chainballsAL.source(name);
    if (!source) return;
    if (param == 0x1009) {
      if (value && !chainballsAL.buffers[value]) return chainballsAL.fail(0xA003);
      source.buffer = value;
    } else if (param == 0x1007) {
      source.loop = !!value;
    } else {
      chainballsAL.fail(0xA002);
    }
  },
  // AL_PITCH, AL_GAIN
  alSourcef__deps: ['$chainballsAL'],
  alSourcef: function (name, param, value) {
    var source = chainballsAL.source(name);
    if (!source) return;
    if (!(value >= 0)) return chainballsAL.fail(0xA003);
    if (param == 0x1003) source.pitch = value;
    else if (param == 0x100A) source.gain = value;
    else chainballsAL.fail(0xA002);
  },
  // AL_POSITION, AL_VELOCITY: one source heard from where the listener is, as the game places it.
  alSourcefv__deps: ['$chainballsAL'],
  alSourcefv: function (name, param, values) {
    if (chainballsAL.source(name) && param != 0x1004 && param != 0x1006) chainballsAL.fail(0xA002);
  },
  alSourcePlay__deps: ['$chainballsAL'],
  alSourcePlay: function (name) {
    var source = chainballsAL.source(name);
    if (!source) return;
    var buffer = chainballsAL.buffers[source.buffer];
    if (!buffer) return;
    chainballsAL.playing = name;
    // A copy goes to the page; the buffer keeps its samples for another play.
    var samples = buffer.samples.slice(0);
    chainballsAL.tell('play', {channels: buffer.channels, bits: buffer.bits, rate: buffer.rate,
                               samples: samples, loop: source.loop, gain: source.gain,
                               pitch: source.pitch}, [samples]);
  },
  // AL_GAIN: the game's mute.
  alListenerf__deps: ['$chainballsAL'],
  alListenerf: function (param, value) {
    if (!chainballsAL.current) return chainballsAL.fail(0xA004);
    if (param != 0x100A) return chainballsAL.fail(0xA002);
    if (!(value >= 0)) return chainballsAL.fail(0xA003);
    chainballsAL.tell('gain', value);
  },
  // AL_POSITION, AL_VELOCITY, AL_ORIENTATION
  alListenerfv__deps: ['$chainballsAL'],
  alListenerfv: function (param, values) {
    if (!chainballsAL.current) return chainballsAL.fail(0xA004);
    if (param != 0x1004 && param != 0x1006 && param != 0x100F) chainballsAL.fail(0xA002);
  },
});
