// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// A headless Chromium driven over its DevTools protocol: open a page, run script in it,
// send it keys, clicks and touches. Needs the `ws` module (Debian's node-ws).
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const WebSocket = require('ws');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

class Browser {
  static async launch(extraArgs = []) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'korvald-chromium-'));
    const binary = process.env.CHROMIUM || 'chromium';
    // No omnibox popup: the browser builds its page in a renderer of its own at start-up
    // (over a second of CPU), which on two cores ran beside the game being timed. A caller
    // that needs other features off must name these too (the last list given counts).
    const child = spawn(binary, [
      '--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
      '--remote-debugging-port=0', `--user-data-dir=${profile}`,
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup,WebUIOmniboxFullPopup',
      '--window-size=1024,768', ...extraArgs, 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'pipe'] });
    child.stderr.on('data', () => {});
    const portFile = path.join(profile, 'DevToolsActivePort');
    for (let i = 0; i < 200 && !fs.existsSync(portFile); ++i) await sleep(50);
    let lines = [];
    for (let i = 0; i < 100; ++i) {
      lines = fs.existsSync(portFile) ? fs.readFileSync(portFile, 'utf8').split('\n') : [];
      if (lines.length >= 2 && lines[1]) break;
      await sleep(50);
    }
    if (lines.length < 2) throw new Error(`${binary} did not start its DevTools endpoint`);
    const socket = new WebSocket(`ws://127.0.0.1:${lines[0]}${lines[1]}`);
    await new Promise((resolve, reject) => { socket.on('open', resolve); socket.on('error', reject); });
    return new Browser(child, socket, profile);
  }

  constructor(child, socket, profile) {
    this.child = child;
    this.socket = socket;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    socket.on('message', (data) => {
      const message = JSON.parse(data);
      if (message.id && this.pending.has(message.id)) {
        const { resolve, reject } = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error))); else resolve(message.result);
      } else if (message.method) {
        this.listeners.forEach((listener) => listener(message));
      }
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.socket.send(JSON.stringify(message));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  // Opens `url` in a new tab; `initScript`, when given, runs in the page before its own.
  async open(url, initScript) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    if (initScript) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: initScript });
    await page.goto(url);
    return page;
  }

  async close() {
    try { await this.send('Browser.close'); } catch (e) { /* gone already */ }
    await new Promise((resolve) => {
      if (this.child.exitCode !== null) return resolve();
      const timer = setTimeout(() => { this.child.kill('SIGKILL'); resolve(); }, 5000);
      this.child.on('exit', () => { clearTimeout(timer); resolve(); });
    });
    this.socket.terminate();
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.console = [];
    browser.listeners.push((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === 'Runtime.consoleAPICalled') {
        this.console.push(message.params.args.map((a) => a.value).join(' '));
      } else if (message.method === 'Runtime.exceptionThrown') {
        this.console.push('exception: ' + JSON.stringify(message.params.exceptionDetails));
      }
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async goto(url) {
    const loaded = new Promise((resolve) => {
      const listener = (message) => {
        if (message.sessionId === this.sessionId && message.method === 'Page.loadEventFired') resolve();
      };
      this.browser.listeners.push(listener);
    });
    await this.send('Page.navigate', { url });
    await loaded;
  }

  async reload() {
    const loaded = new Promise((resolve) => {
      this.browser.listeners.push((message) => {
        if (message.sessionId === this.sessionId && message.method === 'Page.loadEventFired') resolve();
      });
    });
    await this.send('Page.reload');
    await loaded;
  }

  async eval(expression) {
    const result = await this.send('Runtime.evaluate',
      { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) throw new Error(`${expression}: ${JSON.stringify(result.exceptionDetails)}`);
    return result.result.value;
  }

  // Polls `expression` until it is truthy; returns its value.
  async waitFor(expression, timeoutMs = 30000, what = expression) {
    const start = Date.now();
    for (;;) {
      const value = await this.eval(expression);
      if (value) return value;
      if (Date.now() - start > timeoutMs) {
        throw new Error(`timed out waiting for ${what}\n${this.console.slice(-20).join('\n')}`);
      }
      await sleep(20);
    }
  }

  async key(code, type) {
    const keys = { Space: [' ', 32], Enter: ['Enter', 13], Escape: ['Escape', 27] };
    const [key, keyCode] = keys[code];
    await this.send('Input.dispatchKeyEvent', {
      type, code, key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode,
      text: type === 'keyDown' && code !== 'Escape' ? key : undefined,
    });
  }

  async mouse(type, x, y, button = 'left') {
    await this.send('Input.dispatchMouseEvent', { type, x, y, button, clickCount: 1 });
  }

  async touch(type, x, y) {
    await this.send('Input.dispatchTouchEvent',
      { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  }
}

module.exports = { Browser, sleep };
