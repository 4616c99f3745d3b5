// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The player's key: an Ed25519 key pair that owns the player's names at the score table.
// It is kept as its 32-byte seed in the page's IndexedDB. The seed, not a non-extractable
// key, because the player must be able to see it as their player code (43 characters of
// unpadded base64url, the very text of the desktop's KorvaldPlayer.key) and take it to
// another machine: a key that could be shown would be no safer than the seed itself.
// The key that signs is imported from it for each visit without being extractable.
(function () {
  'use strict';

  var DB_NAME = 'korvald';
  var STORE = 'player';
  var RECORD = 'key';
  // PKCS#8 of an Ed25519 private key: this prefix, then the 32-byte seed.
  var PKCS8_PREFIX = [0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65,
                      0x70, 0x04, 0x22, 0x04, 0x20];
  var ED25519 = { name: 'Ed25519' };
  var CODE_PATTERN = /^[A-Za-z0-9_-]{43}$/;

  function toBase64Url(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // Exactly 32 bytes, written the one way they are written; null otherwise.
  function seedOf(code) {
    code = String(code || '').trim();
    if (!CODE_PATTERN.test(code)) return null;
    var text = atob(code.replace(/-/g, '+').replace(/_/g, '/') + '=');
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes.length === 32 && toBase64Url(bytes) === code ? bytes : null;
  }

  function hex(buffer) {
    return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
      return (b < 16 ? '0' : '') + b.toString(16);
    }).join('');
  }

  function sha256Hex(text) {
    return crypto.subtle.digest('SHA-256', new TextEncoder().encode(text)).then(hex);
  }

  // Why this page can keep no key, or '' when it can. WebCrypto is given only to pages
  // of a secure context (https, or this machine itself).
  function unavailable() {
    if (!window.isSecureContext || !window.crypto || !crypto.subtle) {
      return 'This page is not served over https, so the browser gives it no way to ' +
             'keep a player key: games cannot go to the table. Open the site at its ' +
             'https address.';
    }
    return '';
  }

  // The player of a seed: its code, public key, default name and the key that signs.
  function playerOf(seed, kept) {
    var der = new Uint8Array(PKCS8_PREFIX.length + 32);
    der.set(PKCS8_PREFIX, 0);
    der.set(seed, PKCS8_PREFIX.length);
    var player = { code: toBase64Url(seed), kept: kept };
    return crypto.subtle.importKey('pkcs8', der, ED25519, true, ['sign']).then(function (key) {
      return crypto.subtle.exportKey('jwk', key);
    }).then(function (jwk) {
      player.publicKey = jwk.x;
      return crypto.subtle.importKey('pkcs8', der, ED25519, false, ['sign']);
    }).then(function (key) {
      player.signingKey = key;
      return crypto.subtle.digest('SHA-256', rawPublicKey(player.publicKey));
    }).then(function (digest) {
      player.defaultName = 'Player-' + hex(digest).slice(0, 10);
      return player;
    });
  }

  function rawPublicKey(x) {
    var text = atob(x.replace(/-/g, '+').replace(/_/g, '/') + '=');
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // ---- IndexedDB: one record, the code -----------------------------------------------
  function openDb() {
    return new Promise(function (resolve, reject) {
      var request;
      try { request = indexedDB.open(DB_NAME, 1); } catch (e) { reject(e); return; }
      request.onupgradeneeded = function () { request.result.createObjectStore(STORE); };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error || new Error('IndexedDB refused')); };
      request.onblocked = function () { reject(new Error('IndexedDB is blocked by another tab')); };
    });
  }

  function transact(mode, work) {
    return openDb().then(function (db) {
      return new Promise(function (resolve, reject) {
        var tx = db.transaction(STORE, mode);
        var result;
        work(tx.objectStore(STORE), function (value) { result = value; });
        tx.oncomplete = function () { db.close(); resolve(result); };
        tx.onabort = tx.onerror = function () {
          db.close();
          reject(tx.error || new Error('IndexedDB refused'));
        };
      });
    });
  }

  function readCode() {
    return transact('readonly', function (store, done) {
      var get = store.get(RECORD);
      get.onsuccess = function () { done(get.result && get.result.code); };
    });
  }

  // `add` keeps a key another tab made first; `put` replaces it (a code taken in).
  function writeCode(code, replace) {
    return transact('readwrite', function (store) {
      var record = { code: code };
      if (replace) store.put(record, RECORD); else store.add(record, RECORD);
    });
  }

  // ---- what the page asks ------------------------------------------------------------
  var current = null;       // this visit's player, once known
  var storageTrouble = '';  // why the key lives only as long as this visit

  // The player this browser keeps, or null when it keeps none.
  function load() {
    if (current) return Promise.resolve(current);
    if (unavailable()) return Promise.reject(new Error(unavailable()));
    return readCode().then(function (code) {
      var seed = seedOf(code);
      if (!seed) return null;
      return playerOf(seed, true).then(function (player) { return (current = player); });
    }, function (e) {
      storageTrouble = 'This browser does not let the page keep a player key (' + e.message +
        '): your player lasts as long as this visit. Keep your player code to keep your name.';
      return null;
    });
  }

  // The player, made now when this browser keeps none.
  function ensure() {
    return load().then(function (player) {
      if (player) return player;
      return crypto.subtle.generateKey(ED25519, true, ['sign', 'verify']).then(function (pair) {
        return crypto.subtle.exportKey('pkcs8', pair.privateKey);
      }).then(function (der) {
        var seed = new Uint8Array(der).slice(-32);
        if (storageTrouble) return playerOf(seed, false);
        // Another tab may have made one a moment ago: theirs is kept, and used here too.
        return writeCode(toBase64Url(seed), false).then(function () {
          return playerOf(seed, true);
        }, function () {
          return readCode().then(function (code) {
            var kept = seedOf(code);
            return kept ? playerOf(kept, true) : playerOf(seed, false);
          });
        });
      }).then(function (player) { return (current = player); });
    });
  }

  // Takes in a player code in place of this browser's key. Refuses, in words, text that
  // is no player code.
  function take(code) {
    var why = unavailable();
    if (why) return Promise.reject(new Error(why));
    var seed = seedOf(code);
    if (!seed) {
      return Promise.reject(new Error('That is not a player code: a code is 43 letters, ' +
        'digits, - and _, exactly as the page or KorvaldPlayer.key shows it.'));
    }
    return playerOf(seed, !storageTrouble).then(function (player) {
      if (storageTrouble) return (current = player);
      return writeCode(player.code, true).then(function () { return (current = player); });
    });
  }

  // The signature over a game's claims, exactly as the score server checks it.
  function sign(player, claims) {
    return sha256Hex(claims.recording).then(function (recordingHash) {
      var message = 'korvald-score-1\n' + claims.ticket + '\n' + claims.name + '\n' +
        String(claims.score) + '\n' + claims.version + '\n' + recordingHash + '\n';
      return crypto.subtle.sign(ED25519, player.signingKey, new TextEncoder().encode(message));
    }).then(function (signature) { return toBase64Url(new Uint8Array(signature)); });
  }

  window.KorvaldPlayer = {
    unavailable: unavailable,
    storageTrouble: function () { return storageTrouble; },
    load: load,
    ensure: ensure,
    take: take,
    sign: sign,
    isCode: function (code) { return !!seedOf(code); },
  };
})();
