// The OpenAL calls the game makes (src/media/web/page_audio.cpp), answered for the page: the
// names and the buffers live here, with the program; what sounds is handed to the page's
// `sound` (Module.page.sound: 'play' with the samples, 'gain', 'stop'), which plays it with its
// own audio context. Where the page plays nothing, no device opens and the game is silent.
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
