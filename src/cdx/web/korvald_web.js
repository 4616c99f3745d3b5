// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The page's side of the platform: the canvas, the animation-frame clock, the key
// sources (keyboard, pointer, touch, gamepads) and the sound output. The page script
// (korvald-page.js) sets up KorvaldPage before the game starts.
mergeInto(LibraryManager.library, {
  $KorvaldWeb: {
    lastFrame: null,
    image: null,
    pads: {},
    pollGamepads: function() {
      if (!navigator.getGamepads) return;
      var page = window.KorvaldPage;
      var pads = navigator.getGamepads();
      var seen = {};
      for (var i = 0; i < pads.length; ++i) {
        var pad = pads[i];
        if (!pad) continue;
        seen[pad.index] = true;
        var before = KorvaldWeb.pads[pad.index] || [];
        var now = [];
        for (var b = 0; b < pad.buttons.length; ++b) {
          now[b] = pad.buttons[b].pressed;
          if (now[b] !== !!before[b]) page.gamepadButton(pad.index, b, now[b]);
        }
        KorvaldWeb.pads[pad.index] = now;
      }
      for (var index in KorvaldWeb.pads) {
        if (!seen[index]) {
          page.gamepadGone(Number(index));
          delete KorvaldWeb.pads[index];
        }
      }
    },
    toRgba: function(pixels, width, height) {
      var count = width * height;
      if (!KorvaldWeb.image || KorvaldWeb.image.width !== width ||
          KorvaldWeb.image.height !== height) {
        KorvaldWeb.image = new ImageData(width, height);
        KorvaldWeb.image32 = new Uint32Array(KorvaldWeb.image.data.buffer);
      }
      var from = HEAPU32.subarray(pixels >> 2, (pixels >> 2) + count);
      var to = KorvaldWeb.image32;
      // 0x00RRGGBB in memory is B, G, R, 0; the canvas wants R, G, B, 255.
      for (var i = 0; i < count; ++i) {
        var p = from[i];
        to[i] = 0xFF000000 | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >>> 16) & 0xFF);
      }
      return KorvaldWeb.image;
    },
    draw: function(pixels, width, height) {
      var canvas = window.KorvaldPage.canvas;
      if (canvas.width !== width) canvas.width = width;
      if (canvas.height !== height) canvas.height = height;
      canvas.getContext('2d').putImageData(KorvaldWeb.toRgba(pixels, width, height), 0, 0);
      return canvas;
    },
  },

  korvald_web_wait_animation_frame__deps: ['$KorvaldWeb'],
  korvald_web_wait_animation_frame: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      // The page holds the frames while it is paused (a hidden tab, until the player
      // comes back).
      window.KorvaldPage.nextFrame(function(now) {
        var last = KorvaldWeb.lastFrame;
        KorvaldWeb.lastFrame = now;
        KorvaldWeb.pollGamepads();
        window.KorvaldPage.tick();
        wakeUp(last === null ? 0 : Math.max(0, now - last));
      });
    });
  },

  korvald_web_wait_for_player: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      window.KorvaldPage.whenPlayerStarts(function() { wakeUp(0); });
    });
  },

  korvald_web_next_key_event: function(event) {
    var next = window.KorvaldPage.keyEvents.shift();
    if (!next) return 0;
    HEAP32[event >> 2] = next.code;
    HEAP32[(event >> 2) + 1] = next.down ? 1 : 0;
    HEAP32[(event >> 2) + 2] = next.kind;
    HEAP32[(event >> 2) + 3] = next.releaseAll ? 1 : 0;
    HEAPF64[(event + 16) >> 3] = next.device;
    HEAPF64[(event + 24) >> 3] = next.button;
    return 1;
  },

  korvald_web_present__deps: ['$KorvaldWeb'],
  korvald_web_present: function(pixels, width, height) {
    KorvaldWeb.draw(pixels, width, height);
    window.KorvaldPage.presented();
  },

  korvald_web_save_picture__deps: ['$KorvaldWeb'],
  korvald_web_save_picture: function(pixels, width, height, name) {
    try {
      var canvas = KorvaldWeb.draw(pixels, width, height);
      window.KorvaldPage.pictures[UTF8ToString(name)] = canvas.toDataURL('image/png');
      return 0;
    } catch (e) {
      return 1;
    }
  },

  korvald_web_show_error: function(text) {
    window.KorvaldPage.showError(UTF8ToString(text));
  },

  korvald_web_audio_start: function(rate) {
    return window.KorvaldPage.startAudio(rate) ? 1 : 0;
  },

  korvald_web_game_over: function(score) {
    window.KorvaldPage.gameOver(score);
  },

  korvald_web_finished: function(code) {
    window.KorvaldPage.finished(code);
  },

  korvald_web_title: function(onTitle) {
    window.KorvaldPage.title(onTitle !== 0);
  },

  korvald_web_close_asked: function() {
    var page = window.KorvaldPage;
    var asked = !!page.closeAsked;
    page.closeAsked = false;
    return asked ? 1 : 0;
  },
});
