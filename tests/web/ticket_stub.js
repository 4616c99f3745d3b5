// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// A stand-in for the score server as the page meets it at load: serves the site's files
// on a free port of 127.0.0.1 and answers POST /api/tickets as the test says:
//   'ticket'  201 with a ticket          'busy'  503 with the server's words
//   'none'    501, as a static host      'drop'  the connection closed, no answer
//   'hang'    no answer at all
// and POST /api/scores with the next of `stub.scores` (kept in `stub.received`):
//   'listed'  201 and a rank             'busy'      503, Retry-After 1
//   'name'    400, the name refused      'mismatch'  422, refused for good
// Tickets and scores are for a player's key as the real server's are: a ticket's body
// (kept in `stub.ticketBodies`) names the key, a game's signature is checked
// (`signatureHolds` on each game received) and a name belongs to the first key that
// lists it (`name_taken` for another). The day's challenge: GET /api/daily from
// `stub.daily`, at most `stub.daily.attempts` daily tickets a key (then `attempts_used`),
// and the day's table from `stub.dailyBest` (an entry and its recording's text).
// The page comes with the strict Content-Security-Policy a table serves it with (its
// script and style from its own files, WebAssembly compiled, nothing inline), so the
// tests that use this server show the page works under it.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.ogg': 'audio/ogg', '.txt': 'text/plain' };

const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; " +
  "img-src 'self'; connect-src 'self' data: blob:; worker-src 'self'; manifest-src 'self'; " +
  "object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// Whether a game's signature is the key's, over its claims as the server reads them.
function signatureHolds(sent) {
  try {
    const recording = crypto.createHash('sha256').update(sent.recording, 'utf8').digest('hex');
    const message = `korvald-score-1\n${sent.ticket}\n${sent.name}\n${sent.score}\n${sent.version}\n${recording}\n`;
    const key = crypto.createPublicKey({ key: { kty: 'OKP', crv: 'Ed25519', x: sent.key }, format: 'jwk' });
    return crypto.verify(null, Buffer.from(message, 'utf8'), key, Buffer.from(sent.signature, 'base64url'));
  } catch (e) {
    return false;
  }
}

async function startTicketStub(siteDir) {
  const stub = { tickets: 'ticket', asked: 0, hanging: [], scores: [], received: [], ticketBodies: [],
    owners: {}, daily: { day: '2027-01-04', seed: 4242, attempts: 3, ends: '2027-01-05T00:00:00Z' },
    dailyUsed: {}, dailyBest: null };
  const answer = (res, status, body, headers = {}) => {
    res.writeHead(status, { 'Content-Type': 'application/json', ...headers });
    res.end(JSON.stringify(body));
  };
  const SCORES = {
    listed: (n) => [201, { id: String(n), rank: n, score: 0, frames: 100, game: 1 }],
    busy: () => [503, { error: 'busy', message: 'every checker is busy; try again in a moment' }, { 'Retry-After': '1' }],
    name: () => [400, { error: 'parse_error', message: 'the name holds a control character' }],
    taken: () => [409, { error: 'name_taken', message: 'another player owns this name; choose another' }],
    mismatch: () => [422, { error: 'score_mismatch', message: 'the recording plays into another score than the one claimed' }],
  };
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (url.pathname === '/api/scores' && req.method === 'POST') {
      let body = '';
      req.on('data', (d) => { body += d; });
      req.on('end', () => {
        const sent = JSON.parse(body);
        sent.signatureHolds = signatureHolds(sent);
        stub.received.push(sent);
        let next = stub.scores.shift() || 'listed';
        if (next === 'listed' && stub.owners[sent.name] && stub.owners[sent.name] !== sent.key) next = 'taken';
        if (next === 'listed') stub.owners[sent.name] = sent.key;
        const [status, reply, headers] = SCORES[next](stub.received.length);
        if (status === 201) reply.score = sent.score;
        answer(res, status, reply, headers);
      });
      return undefined;
    }
    if (url.pathname === '/api/version') return answer(res, 200, { version: 'stub' });
    if (url.pathname === '/api/daily') return answer(res, 200, stub.daily);
    if (url.pathname === '/api/scores' && url.searchParams.get('period') === 'daily') {
      return answer(res, 200, { entries: stub.dailyBest ? [stub.dailyBest.entry] : [] });
    }
    if (stub.dailyBest && url.pathname === `/api/scores/${stub.dailyBest.entry.id}/recording`) {
      res.writeHead(200, { 'Content-Type': 'text/plain' });
      return res.end(stub.dailyBest.recording);
    }
    if (url.pathname === '/api/tickets') {
      stub.asked += 1;
      let body = '';
      req.on('data', (d) => { body += d; });
      await new Promise((resolve) => req.on('end', resolve));
      let asked = {};
      try { asked = JSON.parse(body); } catch (e) { asked = { unreadable: body }; }
      stub.ticketBodies.push(asked);
      if (asked.daily && stub.tickets === 'ticket') {
        stub.dailyUsed[asked.key] = (stub.dailyUsed[asked.key] || 0) + 1;
        if (stub.dailyUsed[asked.key] > stub.daily.attempts) {
          return answer(res, 409, { error: 'attempts_used', message: 'this key has played its 3 attempts of today' });
        }
        return answer(res, 201, { ticket: `dddd456789abcdef0123456789abc${String(stub.asked).padStart(3, '0')}`, seed: stub.daily.seed, daily: true });
      }
      switch (stub.tickets) {
        case 'ticket': return answer(res, 201, { ticket: `0123456789abcdef0123456789abc${String(stub.asked).padStart(3, '0')}`, seed: 77 });
        case 'busy': return answer(res, 503, { error: 'busy', message: 'the server is busy' });
        case 'none': res.writeHead(501); return res.end();
        case 'drop': return req.socket.destroy();
        default: stub.hanging.push(res); return undefined;
      }
    }
    const name = url.pathname === '/' ? 'index.html' : path.basename(url.pathname);
    fs.readFile(path.join(siteDir, name), (error, data) => {
      if (error) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream',
        'Cache-Control': 'no-cache', 'Content-Security-Policy': POLICY });
      res.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  stub.url = `http://127.0.0.1:${server.address().port}`;
  stub.close = () => {
    stub.hanging.forEach((res) => res.destroy());
    server.closeAllConnections();
    return new Promise((resolve) => server.close(resolve));
  };
  return stub;
}

module.exports = { startTicketStub };
