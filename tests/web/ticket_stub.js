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
// The page comes with the strict Content-Security-Policy a table serves it with (its
// script and style from its own files, WebAssembly compiled, nothing inline), so the
// tests that use this server show the page works under it.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.ogg': 'audio/ogg', '.txt': 'text/plain' };

const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; " +
  "img-src 'self'; connect-src 'self' data: blob:; worker-src 'self'; manifest-src 'self'; " +
  "object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

async function startTicketStub(siteDir) {
  const stub = { tickets: 'ticket', asked: 0, hanging: [], scores: [], received: [] };
  const answer = (res, status, body, headers = {}) => {
    res.writeHead(status, { 'Content-Type': 'application/json', ...headers });
    res.end(JSON.stringify(body));
  };
  const SCORES = {
    listed: (n) => [201, { id: String(n), rank: n, score: 0, frames: 100, game: 1 }],
    busy: () => [503, { error: 'busy', message: 'every checker is busy; try again in a moment' }, { 'Retry-After': '1' }],
    name: () => [400, { error: 'parse_error', message: 'the name holds a control character' }],
    mismatch: () => [422, { error: 'score_mismatch', message: 'the recording plays into another score than the one claimed' }],
  };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (url.pathname === '/api/scores' && req.method === 'POST') {
      let body = '';
      req.on('data', (d) => { body += d; });
      req.on('end', () => {
        const sent = JSON.parse(body);
        stub.received.push(sent);
        const [status, reply, headers] = SCORES[stub.scores.shift() || 'listed'](stub.received.length);
        if (status === 201) reply.score = sent.score;
        answer(res, status, reply, headers);
      });
      return undefined;
    }
    if (url.pathname === '/api/tickets') {
      stub.asked += 1;
      req.resume();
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
