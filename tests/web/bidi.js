// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// A headless Firefox driven over WebDriver BiDi: open a page, run script in it. Needs
// the `ws` module (Debian's node-ws).
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const WebSocket = require('ws');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A script value as BiDi sends it, turned into a plain one.
function plain(remote) {
  if (!remote) return undefined;
  switch (remote.type) {
    case 'undefined': return undefined;
    case 'null': return null;
    case 'array': return remote.value.map(plain);
    case 'object': return Object.fromEntries(remote.value.map(([k, v]) => [typeof k === 'string' ? k : plain(k), plain(v)]));
    default: return remote.value;
  }
}

class Firefox {
  static async launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'korvald-firefox-'));
    const binary = process.env.FIREFOX || 'firefox-esr';
    const child = spawn(binary, ['--headless', '--no-remote', '--remote-debugging-port=0',
      '--profile', profile], { stdio: ['ignore', 'ignore', 'pipe'] });
    const address = await new Promise((resolve, reject) => {
      let seen = '';
      const timer = setTimeout(() => reject(new Error(`${binary} did not start WebDriver BiDi`)), 60000);
      child.stderr.on('data', (data) => {
        seen += data;
        const match = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(seen);
        if (match) { clearTimeout(timer); resolve(match[1]); }
      });
      child.on('exit', () => { clearTimeout(timer); reject(new Error(`${binary} ended: ${seen.slice(-300)}`)); });
    });
    const socket = new WebSocket(`${address.replace(/\/$/, '')}/session`);
    await new Promise((resolve, reject) => { socket.on('open', resolve); socket.on('error', reject); });
    const browser = new Firefox(child, socket, profile);
    await browser.send('session.new', { capabilities: {} });
    const tree = await browser.send('browsingContext.getTree', {});
    browser.context = tree.contexts[0].context;
    return browser;
  }

  constructor(child, socket, profile) {
    this.child = child;
    this.socket = socket;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    socket.on('message', (data) => {
      const message = JSON.parse(data);
      if (message.id === undefined || !this.pending.has(message.id)) return;
      const { resolve, reject } = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (message.type === 'error') reject(new Error(`${message.error}: ${message.message}`));
      else resolve(message.result);
    });
  }

  send(method, params) {
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  async goto(url) {
    await this.send('browsingContext.navigate', { context: this.context, url, wait: 'complete' });
  }

  async eval(expression) {
    const result = await this.send('script.evaluate',
      { expression, target: { context: this.context }, awaitPromise: true });
    if (result.type === 'exception') throw new Error(`${expression}: ${result.exceptionDetails.text}`);
    return plain(result.result);
  }

  async waitFor(expression, timeoutMs = 30000, what = expression) {
    const start = Date.now();
    for (;;) {
      const value = await this.eval(expression);
      if (value) return value;
      if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
      await sleep(50);
    }
  }

  // A click of the left button at a point of the viewport (CSS pixels).
  async click(x, y) {
    await this.send('input.performActions', { context: this.context, actions: [{
      type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
        { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
        { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 50 },
        { type: 'pointerUp', button: 0 }] }] });
  }

  // A press and a release of a key: ' ', or a WebDriver key code ('\uE004' Tab,
  // '\uE007' Enter).
  async press(value, holdMs = 60) {
    await this.send('input.performActions', { context: this.context, actions: [{
      type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value },
        { type: 'pause', duration: holdMs }, { type: 'keyUp', value }] }] });
  }

  async close() {
    try { await this.send('session.end', {}); } catch (e) { /* gone already */ }
    this.child.kill();
    await new Promise((resolve) => {
      if (this.child.exitCode !== null) return resolve();
      const timer = setTimeout(() => { this.child.kill('SIGKILL'); resolve(); }, 5000);
      this.child.on('exit', () => { clearTimeout(timer); resolve(); });
    });
    this.socket.terminate();
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

module.exports = { Firefox, sleep };
