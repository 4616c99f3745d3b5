// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The page around the game: reads the address's options, loads the game and then the
// songs, waits for the player's first gesture (browsers start sound only after one),
// turns the page's keys, pointers, touches and gamepads into the one switch, keeps the
// high score and the player's choices in local storage, scales the picture, pauses with
// a hidden tab, says in words why the game cannot run, starts a fresh run when the game
// ends (a page cannot quit), and in test mode writes the run's trace into the page.
// Served by the score server, each run takes a ticket and starts with its seed, and a
// finished game can be sent to the table from a small form beside the picture.
(function () {
  'use strict';

  var SETTINGS_FILE = '/Korvald.ini';
  var SETTINGS_KEY = 'korvald/Korvald.ini';
  var MUTED_KEY = 'korvald/muted';
  var SCALING_KEY = 'korvald/scaling';
  // The game reads no longer input script than this; a bigger replay is refused before
  // it is downloaded.
  var MAX_SCRIPT_BYTES = 64 * 1024 * 1024;
  var RECORDING_FILE = '/recording.txt';
  var NAME_KEY = 'korvald/name';
  // '1' once this site has given a ticket, '0' once it said it has no table.
  var TABLE_KEY = 'korvald/table';
  // The game's pictures, fonts and sounds, in one file beside its script.
  var DATA_FILE = 'korvald.data';
  var SITE_INCOMPLETE = 'Reload the page; if this stays, the site is incomplete or ' +
    'holds files of two versions of the game.';
  // A ticket that has not come by then is not waited for: the run starts with a seed of
  // its own and sends nothing.
  var TICKET_WAIT_MS = 1500;
  var SPACE = 32, ESCAPE = 27;
  var KEYBOARD = 0, POINTER = 1, GAMEPAD = 2;
  var KEYS = { Space: [SPACE, 32], Enter: [SPACE, 13], NumpadEnter: [SPACE, 1013],
               Escape: [ESCAPE, 27] };

  // The page shows its picture only once this script runs (without it, the words say
  // to turn on JavaScript).
  document.documentElement.classList.remove('no-script');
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
    runs: 0,          // runs of the program started on this page
    running: false,   // a run is under way
    paused: false,    // held after a hidden tab until the player comes back
    muted: false,
    scaling: 'auto',
    errors: [],       // what the program wrote to its error output this run
  };

  function log(text) {
    console.log(text);
    var pre = $('log');
    pre.textContent += text + '\n';
  }

  function logError(text) {
    log(text);
    page.errors.push(String(text));
  }

  // ---- what cannot go on: said on the page, in words --------------------------------
  var fatalShown = false;
  page.fatal = function (text) {
    if (fatalShown) return;
    fatalShown = true;
    page.running = false;
    var panel = $('gesture');
    panel.hidden = false;
    panel.classList.add('fatal');
    $('paused').hidden = true;
    $('progress').hidden = true;
    $('gesture-help').textContent = 'Reload the page to try again.';
    $('gesture-text').textContent = text;
    $('error').textContent = text;
    if (!document.body.dataset.exit) document.body.dataset.exit = '2';
  };

  // The program's own words for why it stopped, with its file names made the player's.
  function programTrouble(code) {
    var lines = page.errors.filter(function (line) { return /\S/.test(line); });
    var text = lines.slice(-3).join('\n').replace(/^korvald: /gm, '')
      .replace(/\/input\.txt:(\d+):/g, 'line $1:')
      .replace(/\/input\.txt/g, 'the replay');
    if (/the replay|^line \d+:/m.test(text)) return 'The replay cannot be played: it is not a Korvald recording.\n' + text;
    // The pictures and fonts come from the data file alone: one that cannot be read
    // means the file is damaged.
    if (/^Could not load (font )?picture /m.test(text)) {
      return 'The game\'s data file ' + DATA_FILE + ' is damaged: the game cannot read its ' +
             'pictures. ' + SITE_INCOMPLETE + '\n' + text.split('\n').slice(0, 2).join('\n');
    }
    return 'The game stopped (exit code ' + code + ')' + (text ? ':\n' + text : '.');
  }

  window.addEventListener('unhandledrejection', function (e) {
    e.preventDefault();
    var reason = e.reason && e.reason.message ? e.reason.message : String(e.reason);
    log('korvald: ' + reason);
    page.fatal('Something went wrong: ' + reason);
  });
  // The command line the page's options stand for.
  function commandLine(inputFile, ticket, seed) {
    var args = [headless ? '--headless' : '--window'];
    if (params.has('frames')) args.push('--frames', params.get('frames'));
    if (params.has('seed')) args.push('--seed', params.get('seed'));
    else if (ticket) args.push('--seed', String(ticket.seed));
    else if (seed !== undefined) args.push('--seed', String(seed));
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

  function remembered(key) {
    var store = storage();
    try { return store ? store.getItem(key) : null; } catch (e) { return null; }
  }

  function remember(key, value) {
    var store = storage();
    try { if (store) store.setItem(key, value); } catch (e) { /* kept for this visit only */ }
  }

  function restoreSettings() {
    var store = storage();
    var text = store && store.getItem(SETTINGS_KEY);
    if (text !== null && text !== undefined) Module.FS.writeFile(SETTINGS_FILE, text);
  }

  // Copies the settings file into local storage whenever the game has rewritten it.
  function keepSettings() {
    var store = storage();
    // The attract loop plays another player's game: its high score is not this player's.
    if (!store || page.runKind === 'attract') return;
    var text;
    try { text = Module.FS.readFile(SETTINGS_FILE, { encoding: 'utf8' }); } catch (e) { return; }
    if (store.getItem(SETTINGS_KEY) === text) return;
    try { store.setItem(SETTINGS_KEY, text); } catch (e) { log('korvald: the high score cannot be kept: ' + e); }
  }

  function saveNow() {
    if (!page.running) return;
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
  // The songs themselves are fetched once the game's own files are in (they are the
  // biggest files, and the game starts without them); every run gets the same decoded
  // songs.
  var songsDecoded = null;
  var songList = null;
  function loadSongs() {
    return fetch('songs.json').then(function (r) {
      if (!r.ok) throw new Error('songs.json: ' + r.status + ' ' + r.statusText);
      return r.json();
    }).then(function (songs) {
      var rate = page.audio ? page.audio.sampleRate : 44100;
      var paths = Object.keys(songs);
      var headers = paths.map(function (path, id) { return songHeader(id, songs[path], rate); });
      songList = { songs: songs, paths: paths, headers: headers };
      return function () {
        paths.forEach(function (path, id) { Module.FS.writeFile(path, headers[id].bytes); });
      };
    });
  }

  function decodeSongs() {
    if (songsDecoded || headless || !page.audio || !songList) return;
    var songs = songList.songs;
    songsDecoded = songList.paths.map(function (path, id) {
      return fetch(songs[path].file).then(function (r) {
        if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
        return r.arrayBuffer();
      }).then(function (data) { return page.audio.decodeAudioData(data); })
        .then(function (buffer) {
          return function () { fillSong(id, songList.headers[id].frames, buffer); };
        })
        .catch(function (e) {
          log('korvald: sound: ' + songs[path].file + ': cannot be played: ' + e);
          return function () {};
        });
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
    if (!page.gain) {
      page.gain = context.createGain();
      page.gain.connect(context.destination);
      setMuted(page.muted, false);
    }
    node.connect(page.gain);
    page.songNode = node;
    return true;
  };

  // ---- the one switch ------------------------------------------------------------
  function queueKey(code, down, kind, device, button) {
    if (!page.running || page.paused) return;
    if (page.runKind === 'attract') { if (down) touched(); return; }
    page.keyEvents.push({ code: code, down: down, kind: kind, device: device, button: button });
  }

  function releaseAll() { page.keyEvents.push({ releaseAll: true, code: 0, kind: 0, device: 0, button: 0 }); }

  // The recording of the last game is offered between games: the next shot is the next
  // game's start. (The form that asks for the player's name stays: only its own buttons
  // close it, as a SPACE tapped at the game over is a reflex.)
  function firing(code, down) {
    if (code === SPACE && down && !$('recording').hidden) {
      setTimeout(function () {
        $('recording').hidden = true;
        fit();
      }, 0);
    }
  }

  page.gamepadButton = function (pad, button, down) {
    var code = button <= 3 ? SPACE : (button === 8 || button === 9) ? ESCAPE : 0;
    if (code) { queueKey(code, down, GAMEPAD, pad, button); firing(code, down); }
  };
  page.gamepadGone = function (pad) {
    [0, 1, 2, 3].forEach(function (b) { queueKey(SPACE, false, GAMEPAD, pad, b); });
    [8, 9].forEach(function (b) { queueKey(ESCAPE, false, GAMEPAD, pad, b); });
  };

  // A button or link that has the focus takes Enter and SPACE as a press of itself. Only
  // Tab gives it the focus: a click or a touch leaves the focus with the game (see
  // keepFocusWithTheGame). Whether it looks focused (:focus-visible) is the browser's
  // guess, and Firefox's differs from Chromium's: it is not asked.
  function onControl(e) {
    var target = e.target;
    if (typing(e)) return true;
    if (!target || (target.tagName !== 'BUTTON' && target.tagName !== 'A')) return false;
    return e.code === 'Enter' || e.code === 'NumpadEnter' || e.code === 'Space';
  }

  // Keys typed into a text field (the player's name) are the field's, not the game's.
  function typing(e) {
    var target = e.target;
    return !!target && (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA');
  }

  function listenForPlay() {
    window.addEventListener('keydown', function (e) {
      if (page.paused) return;
      if (onControl(e)) return;
      var key = KEYS[e.code];
      if (!key) return;
      e.preventDefault();
      if (!e.repeat) { queueKey(key[0], true, KEYBOARD, 0, key[1]); firing(key[0], true); }
    });
    window.addEventListener('keyup', function (e) {
      if (onControl(e)) return;
      var key = KEYS[e.code];
      if (!key) return;
      e.preventDefault();
      queueKey(key[0], false, KEYBOARD, 0, key[1]);
    });
    var view = $('view');
    var pointerCode = function (e) { return e.button === 0 ? SPACE : e.button === 2 ? ESCAPE : 0; };
    view.addEventListener('pointerdown', function (e) {
      if (page.paused || !page.running) return;
      var code = pointerCode(e);
      if (!code) return;
      e.preventDefault();
      try { view.setPointerCapture(e.pointerId); } catch (err) { /* already gone */ }
      queueKey(code, true, POINTER, e.pointerId, e.button);
      firing(code, true);
    });
    var up = function (e) {
      var code = pointerCode(e);
      if (code) queueKey(code, false, POINTER, e.pointerId, e.button);
    };
    view.addEventListener('pointerup', up);
    view.addEventListener('pointercancel', function (e) {
      queueKey(SPACE, false, POINTER, e.pointerId, 0);
      queueKey(ESCAPE, false, POINTER, e.pointerId, 2);
    });
    var escape = $('escape');
    escape.addEventListener('pointerdown', function (e) {
      e.preventDefault();
      queueKey(ESCAPE, true, POINTER, -1, 0);
    });
    ['pointerup', 'pointerleave', 'pointercancel'].forEach(function (name) {
      escape.addEventListener(name, function () { queueKey(ESCAPE, false, POINTER, -1, 0); });
    });
    // Enter or SPACE on the focused button: a press and a release of ESCAPE, one frame
    // apart so the game sees both.
    escape.addEventListener('click', function (e) {
      if (e.detail !== 0) return;  // a pointer's click: the pointer events did it
      queueKey(ESCAPE, true, KEYBOARD, 1, 27);
      setTimeout(function () { queueKey(ESCAPE, false, KEYBOARD, 1, 27); }, 60);
    });
    window.addEventListener('blur', releaseAll);
  }

  // A click or a touch on a button or link, or on the picture, leaves the focus with the
  // game, so that SPACE and Enter go on firing after it; a browser would keep them on
  // the button clicked, and press it again. Tab still moves to the buttons, and a text
  // field (the player's name) takes the focus and its keys as ever.
  function keepFocusWithTheGame() {
    document.addEventListener('pointerdown', function (e) {
      if (typing(e)) return;
      var focused = document.activeElement;
      if (focused && focused !== document.body && focused.blur) focused.blur();
    }, true);
    document.addEventListener('mousedown', function (e) {
      if (e.target && e.target.closest && e.target.closest('button, a')) e.preventDefault();
    }, true);
  }

  // The keys and buttons that are the page's own work from the start, game or not.
  function listenForPageKeys() {
    keepFocusWithTheGame();
    window.addEventListener('keydown', function (e) {
      if (e.repeat || onControl(e)) return;
      if (e.code === 'F11') { e.preventDefault(); page.toggleFullscreen(); }
      if (e.code === 'KeyM' || e.code === 'KeyN') playerCommand(e.code === 'KeyM' ? 0 : 1);
    });
    $('view').addEventListener('contextmenu', function (e) { e.preventDefault(); });
    $('fullscreen').addEventListener('click', function () { page.toggleFullscreen(); });
    $('mute').addEventListener('click', function () { setMuted(!page.muted); });
    $('scaling').addEventListener('click', function () {
      var order = ['auto', 'sharp', 'smooth'];
      setScaling(order[(order.indexOf(page.scaling) + 1) % order.length]);
      showNote('Scaling: ' + page.scaling);
    });
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) {
        releaseAll();
        saveNow();
        pause();
      } else if (page.paused) {
        $('paused').hidden = false;
      }
    });
    window.addEventListener('pagehide', saveNow);
    $('paused').addEventListener('pointerdown', function (e) { e.preventDefault(); goOn(); });
    window.addEventListener('keydown', function (e) {
      if (!page.paused || document.hidden || typing(e)) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      goOn();
    }, true);
  }

  // M and N, as on the desktop: music and sound effects on or off.
  function playerCommand(which) {
    if (!page.running) return;
    try {
      var note = Module.UTF8ToString(Module._korvald_web_player_command(which));
      if (note) showNote(note);
    } catch (e) { /* the run has ended */ }
  }

  var noteTimer = null;
  function showNote(text) {
    var note = $('note');
    note.textContent = text;
    note.hidden = false;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(function () { note.hidden = true; }, 1500);
  }

  // ---- sound on or off, remembered --------------------------------------------------
  function setMuted(muted, keep) {
    page.muted = muted;
    if (keep !== false) remember(MUTED_KEY, muted ? '1' : '0');
    if (page.gain) page.gain.gain.value = muted ? 0 : 1;
    var button = $('mute');
    button.textContent = muted ? 'Sound off' : 'Sound on';
    button.setAttribute('aria-pressed', muted ? 'true' : 'false');
  }

  // ---- a hidden tab pauses the game and its sound -------------------------------------
  // The game's clock runs on animation frames, which a hidden tab does not get; the page
  // holds them until the player is back and presses to go on.
  var heldFrames = [];
  page.nextFrame = function (callback) {
    if (page.paused) { heldFrames.push(callback); return; }
    requestAnimationFrame(callback);
  };

  function pause() {
    if (!page.running || !playerStarted || page.paused) return;
    page.paused = true;
    if (page.audio) page.audio.suspend().catch(function () {});
  }

  function goOn() {
    if (!page.paused) return;
    page.paused = false;
    $('paused').hidden = true;
    if (page.audio) page.audio.resume().catch(function () {});
    var held = heldFrames;
    heldFrames = [];
    held.forEach(function (callback) { requestAnimationFrame(callback); });
  }

  page.toggleFullscreen = function () {
    var stage = $('stage');
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    }
  };

  // ---- the picture's size -----------------------------------------------------------
  // Automatic as on the desktop: whole-number steps when the picture can at least double
  // or a single step leaves only a thin border, else smooth scaling that fills the space
  // with the shape kept. Sharp: whole-number steps only. Smooth: fills, smoothed.
  function setScaling(mode) {
    page.scaling = ['auto', 'sharp', 'smooth'].indexOf(mode) >= 0 ? mode : 'auto';
    remember(SCALING_KEY, page.scaling);
    $('scaling').textContent = 'Scale: ' + page.scaling;
    fit();
  }

  function fit() {
    var stage = $('stage');
    stage.classList.toggle('wide', window.innerWidth * 3 > window.innerHeight * 4);
    // A phone held upright shows a small picture: say to turn it.
    var upright = window.innerHeight > window.innerWidth && window.innerWidth < 700;
    $('turn').hidden = !upright;
    var canvas = page.canvas;
    var view = $('view');
    var room = { width: view.clientWidth, height: view.clientHeight };
    var fill = Math.min(room.width / canvas.width, room.height / canvas.height);
    var steps = Math.floor(fill);
    var scale = fill;
    var smooth = false;
    if (page.scaling === 'auto') {
      var whole = steps >= 2 || (steps === 1 && room.width * 4 < canvas.width * 5 &&
                                 room.height * 4 < canvas.height * 5);
      if (whole) scale = steps; else smooth = true;
    } else if (page.scaling === 'sharp') {
      if (steps >= 1) scale = steps;
    } else {
      smooth = true;
    }
    canvas.classList.toggle('smooth', smooth);
    canvas.style.width = Math.floor(canvas.width * scale) + 'px';
    canvas.style.height = Math.floor(canvas.height * scale) + 'px';
  }
  page.fit = fit;

  // ---- what the game tells the page -------------------------------------------------
  page.tick = function () { keepSettings(); };

  page.presented = function () {
    if (page.marks.firstPicture === null) page.marks.firstPicture = performance.now();
    page.pictureCount += 1;
  };

  page.showError = function (text) { logError(text); };

  page.gameOver = function (score) {
    keepSettings();
    // The attract loop's game has been shown: a fresh run of the player's own follows.
    if (page.runKind === 'attract') {
      setTimeout(function () { if (page.runKind === 'attract' && !nextRun) endRunFor({ kind: 'play' }); },
                 ATTRACT_AFTER_GAME_MS);
      return;
    }
    var text;
    try { text = Module.FS.readFile(RECORDING_FILE, { encoding: 'utf8' }); } catch (e) { return; }
    var link = $('recording');
    if (link.href && link.href.indexOf('blob:') === 0) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    link.hidden = false;
    offerSubmission(score, text);
    fit();
  };

  // ---- the score table: a ticket for each run, a form after each game ------------------
  // The run's ticket (null when the page is not served by the score server, or it did
  // not answer in time), and its games: how many ended, how many were sent.
  var table = { ticket: null, gamesOver: 0, gamesSent: 0, offered: null };
  page.table = table;

  // Whether this page may ask for a ticket: a run the player plays, on the web. A replay,
  // a chosen seed, the autopilot and the test mode are not for the table.
  function wantsTicket() {
    return !headless && !params.has('replay') && !params.has('seed') && !flag('autoplay') &&
      /^https?:$/.test(location.protocol) && typeof fetch === 'function';
  }

  // A ticket from the server that served this page, or null; never waits long. A run
  // without one says so where the table's link would be, unless the site has no table.
  // The ticket is for this browser's player key, made now when it has none; a daily
  // ticket is one of the day's attempts.
  function takeTicket(isDaily) {
    if (!wantsTicket()) return Promise.resolve(null);
    var controller = typeof AbortController === 'function' ? new AbortController() : null;
    var timer = setTimeout(function () { if (controller) controller.abort(); }, TICKET_WAIT_MS);
    var late = function () { return { late: true }; };
    var noKey = window.KorvaldPlayer.unavailable();
    var asked = noKey ? hasTable().then(function (table) { return table.yes ? { noKey: noKey } : table; })
      : playerForTable().then(function (player) {
        if (!player.publicKey) return player;
        var body = { key: player.publicKey };
        if (isDaily) body.daily = true;
        return fetch('/api/tickets', { method: 'POST', body: JSON.stringify(body), cache: 'no-store',
                                       headers: { 'Content-Type': 'application/json' },
                                       signal: controller ? controller.signal : undefined })
          .then(function (r) { return ticketAnswer(r, player, isDaily); });
      }, function (e) { return { noKey: 'No player key could be made (' + e.message + ')' }; })
      .catch(function () {
        return controller && controller.signal.aborted ? late() : { unreachable: true };
      });
    var waited = new Promise(function (resolve) { setTimeout(function () { resolve(late()); }, TICKET_WAIT_MS + 100); });
    return Promise.race([asked, waited]).then(function (outcome) {
      clearTimeout(timer);
      var ticket = outcome.ticket || null;
      table.ticket = ticket;
      table.gamesOver = 0;
      table.gamesSent = 0;
      table.offered = null;
      if (ticket || outcome.attemptsUsed || outcome.noKey) {
        table.served = true;
        remember(TABLE_KEY, '1');
      } else if (outcome.none) {
        remember(TABLE_KEY, '0');
      }
      if (outcome.attemptsUsed) dailyState.used = dailyState.attempts;
      if (ticket && ticket.daily) dailyState.used += 1;
      showDaily();
      sayTableTrouble(noTicketReason(outcome));
      return outcome.attemptsUsed ? { practice: true } : ticket;
    });
  }

  function ticketAnswer(r, player, isDaily) {
    // A static host has no table: it knows no such address or no POST.
    if (r.status === 404 || r.status === 405 || r.status === 501) return { none: true };
    return r.json().catch(function () { return null; }).then(function (answer) {
      if (!answer && r.status < 500) return { none: true };  // not our server's words
      if (r.status === 201 && answer && typeof answer.ticket === 'string' &&
          typeof answer.seed === 'number') {
        showPlayer(player);
        return { ticket: { id: answer.ticket, seed: answer.seed, player: player, daily: !!isDaily } };
      }
      var said = answer && typeof answer.message === 'string' ? answer.message : '';
      if (answer && answer.error === 'attempts_used') return { attemptsUsed: said || 'no attempts left today' };
      return { refused: said || 'the server answered ' + r.status };
    });
  }

  // This browser's player, made now where it has none and the site keeps a table (a
  // static host's visitor gets no key); else what hasTable found.
  function playerForTable() {
    return window.KorvaldPlayer.load().then(function (player) {
      if (player) return player;
      return hasTable().then(function (table) { return table.yes ? window.KorvaldPlayer.ensure() : table; });
    });
  }

  // Whether the server that served this page keeps a table (asked where the page has no
  // key yet, so that a static host's visitor gets none, or cannot keep one, to say why).
  function hasTable() {
    return fetch('/api/version', { cache: 'no-store' }).then(function (r) {
      if (r.status >= 500) return { unreachable: true };
      if (!r.ok) return { none: true };
      return r.json().then(function (a) {
        return a && typeof a.version === 'string' ? { yes: true } : { none: true };
      }, function () { return { none: true }; });
    }, function () { return { unreachable: true }; });
  }

  // Why this run cannot go to the table, or '' when it can or the site has none. A
  // server that does not answer at all is taken for a table only where this browser
  // got a ticket from it before, or where the page itself has just come from it (and
  // not from the copy kept for offline play, which a static host's site has too).
  function noTicketReason(outcome) {
    var cannot = ': this game cannot go to the table.';
    if (outcome.ticket || outcome.none) return '';
    if (outcome.noKey) return outcome.noKey;
    if (outcome.attemptsUsed) {
      return 'Today\u2019s challenge: ' + outcome.attemptsUsed + '. This run practises the ' +
        'day\u2019s seed and sends nothing.';
    }
    if (outcome.refused) return 'The score table gave no ticket (' + outcome.refused + ')' + cannot;
    var known = remembered(TABLE_KEY) === '1' || table.served ||
      !(navigator.serviceWorker && navigator.serviceWorker.controller);
    if (!known) return '';
    if (outcome.late) return 'The score table did not answer in time' + cannot;
    return 'The score table cannot be reached' + cannot;
  }

  function sayTableTrouble(text) {
    var note = $('table-note');
    note.textContent = text;
    note.hidden = !text;
    $('table-link').hidden = !table.served || !!text;
    fit();
  }

  function simulationVersion() {
    try { return Module.UTF8ToString(Module._korvald_web_simulation_version()); } catch (e) { return ''; }
  }

  function say(text, entryId) {
    var answer = $('score-answer');
    answer.textContent = text;
    if (entryId) {
      var link = document.createElement('a');
      link.href = '/scores?around=' + encodeURIComponent(entryId);
      link.textContent = 'See it in the table';
      answer.appendChild(document.createTextNode(' '));
      answer.appendChild(link);
    }
    answer.hidden = !text;
  }

  // ---- the player: the key that owns the names, shown as a code to copy ----------------
  function showPlayer(player) {
    $('player-code').hidden = false;
    $('player-name').placeholder = player.defaultName;
    var trouble = window.KorvaldPlayer.storageTrouble();
    if (trouble) sayTableTrouble(trouble);
  }

  // No name given: the key's own name, said once, where the player sees it.
  function showNamedNote(name) {
    var note = $('name-note');
    note.textContent = 'No name given: your games are listed as ' + name + '. The name is ' +
      'yours while this browser keeps your player key (see Player code).';
    note.hidden = false;
    fit();
  }

  function openPlayerPanel() {
    var panel = $('player-panel');
    if (!panel.hidden) { panel.hidden = true; fit(); return; }
    $('player-answer').textContent = '';
    var why = window.KorvaldPlayer.unavailable();
    if (why) { sayTableTrouble(why); return; }
    window.KorvaldPlayer.ensure().then(function (player) {
      $('player-code-shown').value = player.code;
      $('player-code-taken').value = '';
      panel.hidden = false;
      fit();
    }, function (e) { sayTableTrouble('No player key could be made (' + e.message + ').'); });
  }

  function copyCode() {
    var box = $('player-code-shown');
    box.select();
    var copied = navigator.clipboard && navigator.clipboard.writeText
      ? navigator.clipboard.writeText(box.value) : Promise.reject(new Error('no clipboard'));
    copied.then(function () {
      $('player-answer').textContent = 'Copied. Keep it somewhere safe.';
    }, function () {
      $('player-answer').textContent = 'The browser did not let the page copy it: it is selected, copy it yourself.';
    });
  }

  // A code taken in: this browser plays as that player from the next run on (the run
  // under way keeps the key its ticket is for). The name the old key used is forgotten
  // here, as it belongs to the old key.
  function takeCode(e) {
    e.preventDefault();
    var code = $('player-code-taken').value.trim();
    var before = $('player-code-shown').value;
    if (code === before) { $('player-answer').textContent = 'That is the code this browser uses already.'; return; }
    window.KorvaldPlayer.take(code).then(function (player) {
      if (before) remember(NAME_KEY, '');
      $('player-code-shown').value = player.code;
      $('player-code-taken').value = '';
      showPlayer(player);
      $('player-answer').textContent = 'This browser now plays as that player, from the next run on ' +
        '(leave to the title and press Esc). The code it used before is gone from here' +
        (before ? ': you can take it in again if you kept it.' : '.');
      refreshDaily();
    }, function (err) { $('player-answer').textContent = err.message; });
  }

  // ---- runs of another kind: the day's challenge, the attract loop ---------------------
  // The game keeps process-wide state, so another kind of run is a run of its own: the
  // page asks the program to close, as a window's close does, and starts the next.
  var nextRun = null;
  page.runKind = 'play';
  function endRunFor(next) {
    nextRun = next;
    page.closeAsked = true;
  }
  function takeNextRun() {
    var next = nextRun || { kind: 'play' };
    nextRun = null;
    return next;
  }

  // The day's challenge: its seed and attempts (the server's), and how many this key has
  // used today (counted here; the server's attempts_used is the truth).
  var DAILY_KEY = 'korvald/daily';
  var dailyState = { day: null, seed: null, attempts: 0, used: 0 };
  page.daily = dailyState;

  function refreshDaily() {
    if (!wantsTicket() || window.KorvaldPlayer.unavailable()) return Promise.resolve();
    return fetch('/api/daily', { cache: 'no-store' }).then(function (r) {
      return r.ok ? r.json() : null;
    }).then(function (d) {
      if (!d || typeof d.day !== 'string' || typeof d.seed !== 'number') return;
      return window.KorvaldPlayer.load().then(function (player) {
        var kept = {};
        try { kept = JSON.parse(remembered(DAILY_KEY) || '{}') || {}; } catch (e) { kept = {}; }
        var sameDay = kept.day === d.day && player && kept.key === player.publicKey;
        var counted = dailyState.day === d.day ? dailyState.used : 0;
        dailyState.day = d.day;
        dailyState.seed = d.seed;
        dailyState.attempts = Number(d.attempts) || 0;
        dailyState.used = Math.min(Math.max(counted, sameDay ? Number(kept.used) || 0 : 0),
                                   dailyState.attempts);
        showDaily();
      });
    }).catch(function () { /* no daily table here */ });
  }

  function showDaily() {
    var button = $('daily');
    if (!dailyState.day || !playerStarted) { button.hidden = true; return; }
    var left = Math.max(0, dailyState.attempts - dailyState.used);
    button.hidden = false;
    button.textContent = left ? 'Daily: ' + left + ' left' : 'Daily: practise';
    button.title = 'Today\u2019s challenge (' + dailyState.day + '): one seed for everybody, ' +
      dailyState.attempts + ' attempts a day. ' + (left ? left + ' left today.' :
      'None left today: play the seed for practice, nothing is sent.');
    var player = table.ticket && table.ticket.player;
    window.KorvaldPlayer.load().then(function (p) {
      player = p || player;
      if (player) remember(DAILY_KEY, JSON.stringify({ day: dailyState.day, key: player.publicKey, used: dailyState.used }));
    }).catch(function () {});
    fit();
  }

  function startDaily() {
    if (!dailyState.day) return;
    // No attempt left: the run practises the day's seed without a ticket.
    var left = dailyState.attempts - dailyState.used;
    endRunFor(left > 0 ? { kind: 'daily' } : { kind: 'practice-daily' });
  }

  // ---- the attract loop: the day's best game, played on an idle title ----------------
  var ATTRACT_IDLE_MS = 20000;
  var ATTRACT_AFTER_GAME_MS = 6000;
  var lastTouched = performance.now();
  var onTitle = false;  // the game says when its title is up
  page.attract = { plays: 0, stopped: 0 };
  page.title = function (shown) {
    onTitle = shown;
    if (shown) lastTouched = performance.now();
  };

  function touched() {
    lastTouched = performance.now();
    if (page.runKind === 'attract' && page.running && !nextRun) {
      page.attract.stopped += 1;
      endRunFor({ kind: 'play' });
      return true;
    }
    return false;
  }

  function watchIdle() {
    ['keydown', 'pointerdown', 'touchstart'].forEach(function (name) {
      window.addEventListener(name, function (e) {
        if (touched()) { e.preventDefault(); e.stopImmediatePropagation(); }
      }, true);
    });
    setInterval(function () {
      var idle = performance.now() - lastTouched;
      if (page.runKind === 'attract' || nextRun || !page.running || page.paused || !onTitle ||
          !playerStarted || fatalShown || idle < ATTRACT_IDLE_MS) return;
      if (!$('submit-score').hidden || !$('player-panel').hidden) return;
      lastTouched = performance.now();
      daysBest().then(function (recording) {
        if (recording && page.runKind !== 'attract' && onTitle && !nextRun) {
          endRunFor({ kind: 'attract', input: recording });
        }
      });
    }, 1000);
  }

  // The recording of the day's best game, or null.
  function daysBest() {
    if (!table.served) return Promise.resolve(null);
    var day = dailyState.day ? '&day=' + encodeURIComponent(dailyState.day) : '';
    return fetch('/api/scores?period=daily&limit=1' + day, { cache: 'no-store' }).then(function (r) {
      return r.ok ? r.json() : null;
    }).then(function (list) {
      var best = list && list.entries && list.entries[0];
      if (!best || typeof best.id !== 'string') return null;
      return fetch('/api/scores/' + encodeURIComponent(best.id) + '/recording', { cache: 'no-store' })
        .then(function (r) { return r.ok ? readCapped('the day\u2019s best game', r) : null; });
    }).catch(function () { return null; });
  }

  // ---- each finished game sent to the table --------------------------------------
  // Games wait in one queue, in the order they ended, and go one after another: the
  // server checks a run's games in order, so a game that could not go yet holds the
  // later ones back rather than losing them. With the player's name known each goes by
  // itself; without it the form asks for the name, and only its own buttons close it.
  var RETRY_FIRST_MS = 2000, RETRY_MOST_MS = 60000;
  var sending = { queue: [], busy: false, retryTimer: null, retryMs: RETRY_FIRST_MS,
                  refusedRuns: {} };
  table.sending = sending;

  function offerSubmission(score, recording) {
    if (!table.ticket) return;
    table.gamesOver += 1;
    // A day's attempt is its run's first game: the later ones start from no day's seed.
    if (table.ticket.daily && table.gamesOver > 1) {
      say('Game over: ' + score + ' points. Today\u2019s attempt was this run\u2019s first game; ' +
          'later games of a daily run are not sent. Leave to the title and press Esc for a fresh run.');
      return;
    }
    var game = { ticket: table.ticket, number: table.gamesOver, score: score,
                 recording: recording, version: simulationVersion(), sent: false };
    table.offered = game;
    sending.queue.push(game);
    sendNext();
  }

  function playerName() { return (remembered(NAME_KEY) || '').trim(); }

  // Sends the first waiting game, when nothing is on its way and the name is known.
  function sendNext() {
    clearTimeout(sending.retryTimer);
    sending.retryTimer = null;
    while (sending.queue.length && sending.refusedRuns[sending.queue[0].ticket.id]) {
      var lost = sending.queue.shift();
      say('Game over: ' + lost.score + ' points. This game cannot go to the table: an ' +
          'earlier game of its run was not listed, and the server checks a run\u2019s games in ' +
          'order. Leave to the title and press Esc for a fresh run.');
    }
    if (sending.busy || !sending.queue.length) return;
    var name = playerName();
    if (!name) { askName(''); return; }
    send(sending.queue[0], name);
  }

  // The form, for the name alone: the first waiting game's score, and why it asks again
  // when the server refused the name.
  function askName(why) {
    var game = sending.queue[0];
    var waiting = sending.queue.length;
    $('score-line').textContent = 'Game over: ' + game.score + ' points' +
      (waiting > 1 ? ' (and ' + (waiting - 1) + ' more game' + (waiting > 2 ? 's' : '') + ' waiting)' : '') +
      '. Your name for the table:';
    var box = $('player-name');
    if (!box.value) box.value = remembered(NAME_KEY) || '';
    box.disabled = false;
    $('submit-button').disabled = false;
    if (why) say(why);
    $('submit-score').hidden = false;
    fit();
  }

  function closeForm() {
    $('submit-score').hidden = true;
    fit();
  }

  function send(game, name) {
    sending.busy = true;
    game.sending = true;
    say('Sending the game (' + game.score + ' points); the server plays it again to check it\u2026');
    // Signed with the key the run's ticket is for, even if another has been taken in since.
    var claims = { ticket: game.ticket.id, name: name, score: game.score,
                   version: game.version, recording: game.recording };
    var player = game.ticket.player;
    window.KorvaldPlayer.sign(player, claims).then(function (signature) {
      claims.key = player.publicKey;
      claims.signature = signature;
      return fetch('/api/scores', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        cache: 'no-store',
        body: JSON.stringify(claims),
      });
    }, function (e) {
      throw { unsigned: 'this browser could not sign the game (' + e.message + ')' };
    }).then(function (r) {
      return r.json().catch(function () { return {}; }).then(function (answer) {
        return { status: r.status, answer: answer || {},
                 retryAfter: Number(r.headers.get('Retry-After')) || 0 };
      });
    }, function (e) {
      if (e && e.unsigned) return { status: 400, answer: { error: 'unsigned', message: e.unsigned }, retryAfter: 0 };
      return { status: 0, answer: {}, retryAfter: 0 };
    }).then(function (reply) { answered(game, reply); });
  }

  function answered(game, reply) {
    sending.busy = false;
    game.sending = false;
    var answer = reply.answer;
    var reason = typeof answer.message === 'string' ? answer.message : '';
    if (reply.status === 201 || answer.error === 'ticket_used') {
      // Listed, or listed already (an answer lost on its way back).
      sending.queue.shift();
      game.sent = true;
      if (game.ticket === table.ticket) table.gamesSent = Math.max(table.gamesSent, game.number);
      sending.retryMs = RETRY_FIRST_MS;
      if (reply.status === 201) say('Verified: rank ' + answer.rank + ' with ' + answer.score + ' points.', answer.id);
      else say('Already listed: ' + reason + '.');
      sendNext();
      return;
    }
    var worthRetrying = reply.status === 0 || reply.status >= 500 || answer.error === 'busy' ||
      answer.error === 'rate_limited';
    if (worthRetrying && answer.error !== 'internal') {
      var wait = Math.max(sending.retryMs, reply.retryAfter * 1000);
      sending.retryMs = Math.min(RETRY_MOST_MS, sending.retryMs * 2);
      say((reply.status === 0 ? 'The score server cannot be reached' : 'Not listed for now: ' +
           (reason || 'the server answered ' + reply.status)) +
          '; the game goes again in ' + Math.round(wait / 1000) + ' s.');
      sending.retryTimer = setTimeout(sendNext, wait);
      return;
    }
    // The name refused: the game waits while the form asks for another.
    if (answer.error === 'name_taken' || (answer.error === 'parse_error' && /^the name /.test(reason))) {
      remember(NAME_KEY, '');
      askName('Not sent: ' + reason + '. ' + (answer.error === 'name_taken'
        ? 'That name belongs to another player\u2019s key: type another, or leave the field ' +
          'empty to be listed as ' + game.ticket.player.defaultName + ', your key\u2019s own name.'
        : 'Choose another name.'));
      return;
    }
    // Refused for good: its run's later games would be checked against it.
    sending.queue.shift();
    sending.refusedRuns[game.ticket.id] = true;
    say('Not listed: ' + (reason || 'the server answered ' + reply.status) + '.');
    sendNext();
  }

  // The form's Send: the name kept, the form closed, the waiting games sent.
  function submitScore(e) {
    e.preventDefault();
    var name = $('player-name').value.trim();
    var game = sending.queue[0];
    // No name given: the name this key has of its own, said once.
    if (!name && game && game.ticket.player) {
      name = game.ticket.player.defaultName;
      $('player-name').value = name;
      showNamedNote(name);
    }
    if (!name) { say('Type a name first (1 to 20 characters).'); return; }
    remember(NAME_KEY, name);
    closeForm();
    sendNext();
  }

  // The form's Not now: the games wait; the next game over asks again.
  function notNow() {
    closeForm();
    say(sending.queue.length ? 'Not sent yet: ' + (sending.queue.length === 1 ? 'the game waits' :
        'the ' + sending.queue.length + ' games wait') + ' until you give a name.' : '');
  }

  page.finished = function (code) {
    page.marks.finished = performance.now();
    page.running = false;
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
    if (page.songNode) {
      page.songNode.disconnect();
      page.songNode.onaudioprocess = null;
      page.songNode = null;
    }
    page.keyEvents.length = 0;
    if (code !== 0) {
      page.fatal(programTrouble(code));
      document.body.dataset.exit = String(code);
      return;
    }
    document.body.dataset.exit = String(code);
    // A page cannot quit: the player who leaves the game gets a fresh run of it, as
    // after starting the program again. Runs of a fixed length (tests) just end.
    if (!headless && !params.has('frames')) {
      setTimeout(function () { loadProgram(null); }, 0);
    } else if (!headless) {
      $('gesture-text').textContent = 'The run has ended.';
      $('gesture-help').textContent = '';
      $('progress').hidden = true;
      $('gesture').hidden = false;
    }
  };

  // ---- start-up -------------------------------------------------------------------
  // A replay's input script, refused with a reason before it is downloaded in full when
  // it is bigger than the game would read.
  function tooLarge(url, bytes) {
    return new Error('The replay ' + url + ' is too large (' + bytes + ' bytes; a replay ' +
                     'holds at most ' + MAX_SCRIPT_BYTES + ' bytes).');
  }

  function readCapped(url, response) {
    var declared = Number(response.headers.get('Content-Length'));
    if (declared > MAX_SCRIPT_BYTES) {
      if (response.body && response.body.cancel) response.body.cancel().catch(function () {});
      return Promise.reject(tooLarge(url, declared));
    }
    if (!response.body || !response.body.getReader) return response.text();
    var reader = response.body.getReader();
    var pieces = [];
    var total = 0;
    var step = function () {
      return reader.read().then(function (part) {
        if (part.done) {
          var all = new Uint8Array(total);
          var at = 0;
          pieces.forEach(function (piece) { all.set(piece, at); at += piece.length; });
          return new TextDecoder().decode(all);
        }
        total += part.value.length;
        if (total > MAX_SCRIPT_BYTES) {
          reader.cancel().catch(function () {});
          throw tooLarge(url, 'over ' + MAX_SCRIPT_BYTES);
        }
        pieces.push(part.value);
        return step();
      });
    };
    return step();
  }

  var replayUrl = params.get('input') || params.get('replay');
  function fetchInput() {
    var url = replayUrl;
    if (!url) return Promise.resolve(null);
    var address;
    try { address = new URL(url, location.href); } catch (e) {
      return Promise.reject(new Error('The replay address "' + url + '" is not a web address.'));
    }
    if (!/^(https?|blob|data):$/.test(address.protocol)) {
      return Promise.reject(new Error('The replay address "' + url + '" is not a web address.'));
    }
    return fetch(address.href).catch(function () {
      throw new Error('The replay ' + url + ' could not be downloaded: the network failed or ' +
                      'the server does not share it with this page.');
    }).then(function (r) {
      if (r.status === 404) throw new Error('There is no replay at ' + url + ' (the server says 404 Not Found).');
      if (!r.ok) throw new Error('The replay ' + url + ' could not be downloaded (the server says ' + r.status + ' ' + r.statusText + ').');
      return readCapped(url, r);
    });
  }

  function run(inputText, ticket, seed) {
    page.started = true;
    page.running = true;
    page.closeAsked = false;
    page.runs += 1;
    page.errors = [];
    page.marks.run = performance.now();
    var inputFile = null;
    if (inputText !== null) {
      Module.FS.writeFile('/input.txt', inputText);
      inputFile = '/input.txt';
    }
    Module.callMain(commandLine(inputFile, ticket, seed));
    // The game has loaded its songs before it first waits: their frames can follow.
    decodeSongs();
    (songsDecoded || []).forEach(function (decoded) {
      decoded.then(function (fill) { if (page.running) fill(); });
    });
  }

  // The game starts loading at once; its first picture waits for the player's gesture.
  var playerStarted = false;
  var startGame = null;
  page.whenPlayerStarts = function (go) {
    if (playerStarted) { go(); return; }
    startGame = go;
    page.marks.ready = performance.now();
    $('progress').hidden = true;
    $('gesture-text').textContent = 'Click, touch or press a key to start';
  };

  function waitForGesture() {
    var screen = $('gesture');
    var start = function (e) {
      if (playerStarted || fatalShown) return;
      if (e && e.target && e.target.closest && e.target.closest('#bar')) return;
      if (e && e.code && (e.code === 'F11' || e.code === 'KeyM' || e.code === 'KeyN' ||
                          e.code === 'Tab' || onControl(e))) return;
      if (e) e.preventDefault();
      playerStarted = true;
      page.marks.gesture = performance.now();
      screen.hidden = true;
      window.removeEventListener('keydown', start, true);
      screen.removeEventListener('pointerdown', start);
      if (page.audio) page.audio.resume().catch(function () {});
      listenForPlay();
      showDaily();
      if (startGame) startGame();
    };
    window.addEventListener('keydown', start, true);
    screen.addEventListener('pointerdown', start);
  }

  // Loading progress: the share of the game's data file downloaded.
  function showProgress(share) {
    if (fatalShown) return;
    share = Math.max(0, Math.min(1, share));
    $('progress').firstElementChild.style.width = (share * 100).toFixed(1) + '%';
    $('gesture-text').textContent = 'Loading\u2026 ' + Math.round(share * 100) + '%';
  }

  // ---- the game's data file (its pictures, fonts and sounds) ------------------------
  // The page downloads it itself, so that a missing or damaged file is said in words
  // (the loader of the game's script would only throw, leaving "Loading" up), and keeps
  // it for every run of the visit. The loader asks for it by name and size.
  function fetchGameData() {
    return new Promise(function (resolve, reject) {
      var request = new XMLHttpRequest();
      request.open('GET', DATA_FILE, true);
      request.responseType = 'arraybuffer';
      request.onprogress = function (e) {
        if (e.lengthComputable && e.total > 0) showProgress(e.loaded / e.total);
      };
      request.onerror = function () {
        reject(new Error('The game\'s data (' + DATA_FILE + ') could not be downloaded: the ' +
                         'network failed. Reload the page to try again.'));
      };
      request.onload = function () {
        if (request.status === 200 && request.response) { resolve(request.response); return; }
        var answer = request.status + (request.statusText ? ' ' + request.statusText : '');
        reject(new Error(request.status === 404
          ? 'The site is incomplete: the game\'s data file ' + DATA_FILE + ' is not there ' +
            '(the server says 404 Not Found).'
          : 'The game\'s data file ' + DATA_FILE + ' could not be downloaded (the server ' +
            'says ' + answer + ').'));
      };
      request.send();
    });
  }

  var gameData = null;
  function preloadedPackage(data) {
    return function (name, size) {
      if (data.byteLength !== size) {
        page.fatal('The game\'s data file ' + DATA_FILE + ' is damaged: it holds ' +
                   data.byteLength + ' bytes where the game expects ' + size + '. ' +
                   SITE_INCOMPLETE);
      }
      return data;
    };
  }

  // One run of the program: its script, its files, its main. A new run loads it afresh,
  // so it starts as the program does, with nothing left over from the one before.
  var files = null;
  function loadProgram(firstRun) {
    gameData.then(function (data) { startProgram(firstRun, data); }, function (e) {
      page.fatal(e && e.message ? e.message : String(e));
    });
  }

  function startProgram(firstRun, data) {
    window.Module = {
      print: log,
      printErr: logError,
      canvas: page.canvas,
      getPreloadedPackage: preloadedPackage(data),
      onAbort: function (what) {
        page.fatal('The game stopped: ' + (what && what.message ? what.message : what));
      },
      onRuntimeInitialized: function () {
        if (page.marks.loaded === null) page.marks.loaded = performance.now();
        files.then(function (results) {
          if (fatalShown) return;
          results[1]();
          restoreSettings();
          if (firstRun && !headless) waitForGesture();
          // A fresh run takes a fresh ticket: a ticket belongs to one run.
          var mode = firstRun ? { kind: 'play' } : takeNextRun();
          if (!firstRun) refreshDaily();  // a new day may have begun
          var ticketless = mode.kind === 'attract' || mode.kind === 'practice-daily';
          var ticket = firstRun ? results[2] : ticketless ? null : takeTicket(mode.kind === 'daily');
          return Promise.resolve(ticket).then(function (t) {
            onTitle = false;
            if (mode.kind === 'practice-daily' || (t && t.practice)) {
              page.runKind = 'practice';
              table.ticket = null;
              if (!t) {
                sayTableTrouble('No attempt of today\u2019s challenge is left: this run ' +
                                'practises the day\u2019s seed and sends nothing.');
              }
              run(null, null, dailyState.seed);
              return;
            }
            page.runKind = mode.kind;
            if (mode.kind === 'attract') {
              page.attract.plays += 1;
              table.ticket = null;
              sayTableTrouble('');
              showNote('The day\u2019s best game. Press a key or touch to play.');
            }
            run(firstRun ? results[0] : mode.kind === 'attract' ? mode.input : null, t);
          });
        }).catch(function (e) {
          page.fatal(e && e.message ? e.message : String(e));
        });
      },
    };
    // The loader's script runs again for each run; the two variables it declares
    // without a value would keep the last run's, and its start would take the program
    // for already started.
    window.calledRun = undefined;
    window.EXITSTATUS = undefined;
    var script = document.createElement('script');
    script.src = 'korvald.js';
    script.onload = function () { script.remove(); };
    script.onerror = function () {
      page.fatal('The game could not be downloaded: the network failed or the site is ' +
                 'incomplete.');
    };
    document.body.appendChild(script);
  }

  if (headless) {
    document.documentElement.className = 'test';
  } else {
    $('gesture').hidden = false;
    setMuted(remembered(MUTED_KEY) === '1', false);
    setScaling(remembered(SCALING_KEY) || 'auto');
    window.addEventListener('resize', fit);
    // In full screen the bar stays, and its button is the way out.
    document.addEventListener('fullscreenchange', function () {
      $('fullscreen').textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
      fit();
    });
    listenForPageKeys();
    if (!flag('mute')) {
      try {
        page.audio = new AudioContext({ sampleRate: 44100 });
      } catch (e) {
        try { page.audio = new AudioContext(); } catch (e2) { page.audio = null; }
      }
    }
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    page.fatal('This browser cannot run the game: it has no WebAssembly (it may be turned ' +
               'off). A current Firefox, Chrome, Edge or Safari plays it.');
    return;
  }

  // A copy of the site in the browser, so the game installs and plays offline.
  if (!headless && 'serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    navigator.serviceWorker.register('service-worker.js').catch(function (e) {
      log('korvald: the site cannot be kept for offline play: ' + e);
    });
  }

  // Everything the game needs besides itself, fetched while it loads.
  $('submit-score').addEventListener('submit', submitScore);
  $('not-now').addEventListener('click', notNow);
  $('player-code').addEventListener('click', openPlayerPanel);
  $('copy-code').addEventListener('click', copyCode);
  $('player-panel').addEventListener('submit', takeCode);
  $('close-player').addEventListener('click', function () { $('player-panel').hidden = true; fit(); });
  $('daily').addEventListener('click', startDaily);
  if (!headless) {
    watchIdle();
    refreshDaily();
    if (wantsTicket() && !window.KorvaldPlayer.unavailable()) {
      window.KorvaldPlayer.load().then(function (p) { if (p) showPlayer(p); }, function () {});
    }
  }
  gameData = fetchGameData();
  files = Promise.all([fetchInput(), loadSongs(), takeTicket()]);
  files.catch(function (e) { page.fatal(e && e.message ? e.message : String(e)); });
  loadProgram(true);
})();
