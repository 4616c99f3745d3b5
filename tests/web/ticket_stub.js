// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// A stand-in for the score server as the page meets it at load: serves the site's files
// on a free port of 127.0.0.1 and answers POST /api/tickets as the test says:
//   'ticket'  201 with a ticket          'busy'  503 with the server's words
//   'none'    501, as a static host      'drop'  the connection closed, no answer
//   'hang'    no answer at all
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
  const stub = { tickets: 'ticket', asked: 0, hanging: [] };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (url.pathname === '/api/tickets') {
      stub.asked += 1;
      req.resume();
      const answer = (status, body) => {
        res.writeHead(status, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify(body));
      };
      switch (stub.tickets) {
        case 'ticket': return answer(201, { ticket: '0123456789abcdef0123456789abcdef', seed: 77 });
        case 'busy': return answer(503, { error: 'busy', message: 'the server is busy' });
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
