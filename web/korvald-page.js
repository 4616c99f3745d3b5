// The page around the game: reads the address's options, loads the songs, waits for the
// player's first gesture (browsers start sound only after one), turns the page's keys,
// pointers, touches and gamepads into the one switch, keeps the high score in local
// storage, and in test mode writes the run's trace into the page.
(function () {
  'use strict';

  var SETTINGS_FILE = '/Korvald.ini';
  var SETTINGS_KEY = 'korvald/Korvald.ini';
  var RECORDING_FILE = '/recording.txt';
  var SPACE = 32, ESCAPE = 27;
  var KEYBOARD = 0, POINTER = 1, GAMEPAD = 2;
  var KEYS = { Space: [SPACE, 32], Enter: [SPACE, 13], NumpadEnter: [SPACE, 1013],
               Escape: [ESCAPE, 27] };

  var params = new URLSearchParams(location.search);
  var flag = function (name) { return params.has(name) && params.get(name) !== '0'; };
  var headless = flag('headless');
  var $ = function (id) { return document.getElementById(id); };

  var page = window.KorvaldPage = {
    canvas: $('screen'),
    keyEvents: [],
    pictures: {},
    started: false,
    // Milliseconds since the page was opened: the game loaded, ready for the gesture,
    // the gesture, the first picture shown, the run started and ended.
    marks: { loaded: null, ready: null, gesture: null, firstPicture: null, run: null,
             finished: null },
    audio: null,
    pictureCount: 0,  // pictures shown: one a frame once the banner and fade are over
    mixedFrames: 0,
    loudFrames: 0,
  };

  function log(text) {
    console.log(text);
    var pre = $('log');
    pre.textContent += text + '\n';
  }

  // The command line the page's options stand for.
  function commandLine(inputFile) {
    var args = [headless ? '--headless' : '--window'];
    if (params.has('frames')) args.push('--frames', params.get('frames'));
    if (params.has('seed')) args.push('--seed', params.get('seed'));
    if (flag('autoplay')) args.push('--autoplay');
    if (flag('mute')) args.push('--mute');
    if (inputFile) args.push('--input', inputFile);
    if (flag('trace')) args.push('--trace', '/trace.jsonl');
    (params.get('shots') || '').split(',').filter(Boolean).forEach(function (frame) {
      args.push('--shot', frame + ':shot-' + frame + '.png');
    });
    args.push('--record', RECORDING_FILE);
    return args;
  }

  // ---- the high score: the settings file's text in local storage -------------------
  function storage() {
    try { return window.localStorage; } catch (e) { return null; }
  }

  function restoreSettings() {
    var store = storage();
    var text = store && store.getItem(SETTINGS_KEY);
    if (text !== null && text !== undefined) Module.FS.writeFile(SETTINGS_FILE, text);
  }

  // Copies the settings file into local storage whenever the game has rewritten it.
  function keepSettings() {
    var store = storage();
    if (!store) return;
    var text;
    try { text = Module.FS.readFile(SETTINGS_FILE, { encoding: 'utf8' }); } catch (e) { return; }
    if (store.getItem(SETTINGS_KEY) === text) return;
    try { store.setItem(SETTINGS_KEY, text); } catch (e) { log('korvald: the high score cannot be kept: ' + e); }
  }

  function saveNow() {
    if (!page.started) return;
    try { Module._korvald_web_save(); } catch (e) { /* the game has ended */ }
    keepSettings();
  }

  // ---- songs: rendered ahead of time, decoded by the browser, handed over as frames --
  // The game finds a header in each song's file; the frames follow once decoded.
  function songHeader(id, song, rate) {
    var bytes = new Uint8Array(24);
    var view = new DataView(bytes.buffer);
    bytes.set([75, 86, 80, 67, 77, 48, 48, 49], 0);  // KVPCM001
    var frames = page.audio ? Math.round(song.frames * rate / song.rate) : 0;
    view.setUint32(8, rate, true);
    view.setUint32(12, frames, true);
    view.setUint32(16, frames ? Math.min(Math.round(song.loop * rate / song.rate), frames - 1) : 0, true);
    view.setUint32(20, id, true);
    return { bytes: bytes, frames: frames };
  }

  // Hands the decoded song to the game a piece at a time; the game converts each piece.
  var PIECE_FRAMES = 65536;
  function fillSong(id, frames, buffer) {
    var left = buffer.getChannelData(0);
    var right = buffer.getChannelData(buffer.numberOfChannels > 1 ? 1 : 0);
    var available = Math.min(frames, left.length);
    for (var first = 0; first < available; first += PIECE_FRAMES) {
      var count = Math.min(PIECE_FRAMES, available - first);
      var scratch = Module._korvald_web_song_scratch(count) >> 2;
      Module.HEAPF32.set(left.subarray(first, first + count), scratch);
      Module.HEAPF32.set(right.subarray(first, first + count), scratch + count);
      Module._korvald_web_song_convert(id, first, count);
    }
    Module._korvald_web_song_filled(id);
  }

  // Fetches the list of songs; the result writes their headers into the game's files
  // and, once the game runs, fills each song as soon as the browser has decoded it.
  var songsDecoded = null;
  function loadSongs() {
    return fetch('songs.json').then(function (r) { return r.json(); }).then(function (songs) {
      var rate = page.audio ? page.audio.sampleRate : 44100;
      var paths = Object.keys(songs);
      var headers = paths.map(function (path, id) { return songHeader(id, songs[path], rate); });
      if (!headless && page.audio) {
        songsDecoded = paths.map(function (path, id) {
          return fetch(songs[path].file).then(function (r) { return r.arrayBuffer(); })
            .then(function (data) { return page.audio.decodeAudioData(data); })
            .then(function (buffer) { return function () { fillSong(id, headers[id].frames, buffer); }; })
            .catch(function (e) {
              log('sound: ' + songs[path].file + ': cannot be decoded: ' + e);
              return function () {};
            });
        });
      }
      return function () {
        paths.forEach(function (path, id) { Module.FS.writeFile(path, headers[id].bytes); });
      };
    });
  }

  page.startAudio = function (rate) {
    var context = page.audio;
    if (!context) return false;
    var frames = 1024;
    var buffer = Module._malloc(frames * 4);
    var node = context.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = function (event) {
      var out = event.outputBuffer;
      var n = out.length;
      Module._korvald_web_mix(buffer, n);
      var pcm = Module.HEAP16.subarray(buffer >> 1, (buffer >> 1) + 2 * n);
      var left = out.getChannelData(0), right = out.getChannelData(1);
      var loud = false;
      for (var i = 0; i < n; ++i) {
        left[i] = pcm[2 * i] / 32768;
        right[i] = pcm[2 * i + 1] / 32768;
        if (pcm[2 * i] !== 0) loud = true;
      }
      page.mixedFrames += n;
      if (loud) page.loudFrames += n;
    };
    node.connect(context.destination);
    page.songNode = node;
    return true;
  };

  // ---- the one switch ------------------------------------------------------------
  function queueKey(code, down, kind, device, button) {
    page.keyEvents.push({ code: code, down: down, kind: kind, device: device, button: button });
  }

  function releaseAll() { page.keyEvents.push({ releaseAll: true, code: 0, kind: 0, device: 0, button: 0 }); }

  page.gamepadButton = function (pad, button, down) {
    var code = button <= 3 ? SPACE : (button === 8 || button === 9) ? ESCAPE : 0;
    if (code) queueKey(code, down, GAMEPAD, pad, button);
  };
  page.gamepadGone = function (pad) {
    [0, 1, 2, 3].forEach(function (b) { queueKey(SPACE, false, GAMEPAD, pad, b); });
    [8, 9].forEach(function (b) { queueKey(ESCAPE, false, GAMEPAD, pad, b); });
  };

  function listenForPlay() {
    window.addEventListener('keydown', function (e) {
      if (e.code === 'F11') { e.preventDefault(); if (!e.repeat) page.toggleFullscreen(); return; }
      var key = KEYS[e.code];
      if (!key) return;
      e.preventDefault();
      if (!e.repeat) queueKey(key[0], true, KEYBOARD, 0, key[1]);
    });
    window.addEventListener('keyup', function (e) {
      var key = KEYS[e.code];
      if (!key) return;
      e.preventDefault();
      queueKey(key[0], false, KEYBOARD, 0, key[1]);
    });
    var stage = $('stage');
    var pointerCode = function (e) { return e.button === 0 ? SPACE : e.button === 2 ? ESCAPE : 0; };
    stage.addEventListener('pointerdown', function (e) {
      var code = pointerCode(e);
      if (!code) return;
      e.preventDefault();
      try { stage.setPointerCapture(e.pointerId); } catch (err) { /* already gone */ }
      queueKey(code, true, POINTER, e.pointerId, e.button);
    });
    var up = function (e) {
      var code = pointerCode(e);
      if (code) queueKey(code, false, POINTER, e.pointerId, e.button);
    };
    stage.addEventListener('pointerup', up);
    stage.addEventListener('pointercancel', function (e) {
      queueKey(SPACE, false, POINTER, e.pointerId, 0);
      queueKey(ESCAPE, false, POINTER, e.pointerId, 2);
    });
    stage.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    var escape = $('escape');
    escape.addEventListener('pointerdown', function (e) {
      e.preventDefault();
      queueKey(ESCAPE, true, POINTER, -1, 0);
    });
    ['pointerup', 'pointerleave', 'pointercancel'].forEach(function (name) {
      escape.addEventListener(name, function () { queueKey(ESCAPE, false, POINTER, -1, 0); });
    });
    $('fullscreen').addEventListener('click', function () { page.toggleFullscreen(); });
    window.addEventListener('blur', releaseAll);
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) { releaseAll(); saveNow(); }
    });
    window.addEventListener('pagehide', saveNow);
  }

  page.toggleFullscreen = function () {
    var stage = $('stage');
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    }
  };

  // Letterboxed, and crisp: whole-number scaling where the page holds the picture.
  function fit() {
    var canvas = page.canvas;
    var scale = Math.min(window.innerWidth / canvas.width, window.innerHeight / canvas.height);
    var crisp = scale >= 1;
    if (crisp) scale = Math.floor(scale);
    canvas.classList.toggle('smooth', !crisp);
    canvas.style.width = Math.floor(canvas.width * scale) + 'px';
    canvas.style.height = Math.floor(canvas.height * scale) + 'px';
  }

  // ---- what the game tells the page -------------------------------------------------
  page.tick = function () { keepSettings(); };

  page.presented = function () {
    if (page.marks.firstPicture === null) page.marks.firstPicture = performance.now();
    page.pictureCount += 1;
  };

  page.showError = function (text) { $('error').textContent = text; };

  page.gameOver = function () {
    keepSettings();
    var text;
    try { text = Module.FS.readFile(RECORDING_FILE, { encoding: 'utf8' }); } catch (e) { return; }
    var link = $('recording');
    if (link.href && link.href.indexOf('blob:') === 0) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    link.style.display = 'block';
  };

  page.finished = function (code) {
    page.marks.finished = performance.now();
    keepSettings();
    var trace = '';
    try { trace = Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' }); } catch (e) { /* no trace asked */ }
    $('trace').textContent = trace;
    var pictures = $('pictures');
    Object.keys(page.pictures).forEach(function (name) {
      var pre = document.createElement('pre');
      pre.dataset.name = name;
      pre.textContent = page.pictures[name];
      pictures.appendChild(pre);
    });
    if (!headless && code === 0) page.showError('Thanks for playing. Reload the page to play again.');
    document.body.dataset.exit = String(code);
  };

  // ---- start-up -------------------------------------------------------------------
  function fetchInput() {
    var url = params.get('input') || params.get('replay');
    if (!url) return Promise.resolve(function () { return null; });
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error(url + ': ' + r.status + ' ' + r.statusText);
      return r.text();
    }).then(function (text) {
      return function () {
        Module.FS.writeFile('/input.txt', text);
        return '/input.txt';
      };
    });
  }

  function run(inputFile) {
    page.started = true;
    page.marks.run = performance.now();
    Module.callMain(commandLine(inputFile));
    // The game has loaded its songs before it first waits: their frames can follow.
    (songsDecoded || []).forEach(function (decoded) {
      decoded.then(function (fill) { fill(); });
    });
  }

  // The game starts loading at once; its first picture waits for the player's gesture.
  var playerStarted = false;
  var startGame = null;
  page.whenPlayerStarts = function (go) {
    if (playerStarted) { go(); return; }
    startGame = go;
    page.marks.ready = performance.now();
    $('gesture-text').textContent = 'Click, touch or press a key to start';
  };

  function waitForGesture() {
    var screen = $('gesture');
    var start = function (e) {
      if (playerStarted) return;
      if (e) e.preventDefault();
      playerStarted = true;
      page.marks.gesture = performance.now();
      screen.hidden = true;
      window.removeEventListener('keydown', start, true);
      screen.removeEventListener('pointerdown', start);
      if (page.audio) page.audio.resume().catch(function () {});
      listenForPlay();
      if (startGame) startGame();
    };
    window.addEventListener('keydown', start, true);
    screen.addEventListener('pointerdown', start);
  }

  if (headless) {
    document.documentElement.className = 'test';
  } else {
    $('gesture').hidden = false;
    window.addEventListener('resize', fit);
    fit();
    if (!flag('mute')) {
      try {
        page.audio = new AudioContext({ sampleRate: 44100 });
      } catch (e) {
        try { page.audio = new AudioContext(); } catch (e2) { page.audio = null; }
      }
    }
  }

  // Everything the game needs besides itself, fetched while it loads.
  var files = Promise.all([fetchInput(), loadSongs()]);

  window.Module = {
    print: log,
    printErr: log,
    canvas: page.canvas,
    onRuntimeInitialized: function () {
      page.marks.loaded = performance.now();
      files.then(function (results) {
        var inputFile = results[0]();
        results[1]();
        restoreSettings();
        if (!headless) waitForGesture();
        run(inputFile);
      }).catch(function (e) {
        page.showError('korvald: ' + (e && e.message ? e.message : e));
        document.body.dataset.exit = '2';
      });
    },
  };
})();
