// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The browsers the page's tests drive, behind one face.
'use strict';
const { Browser, sleep } = require('./cdp');
const { Firefox } = require('./bidi');

// One face for both browsers: a page opened at an address, script run in it, and the
// player's clicks, touches and keys sent as the browser's own input.
async function chromium(extraArgs = []) {
  const browser = await Browser.launch(['--autoplay-policy=no-user-gesture-required', ...extraArgs]);
  let page = null;
  const keys = { ' ': ['Space', ' ', 32], Tab: ['Tab', 'Tab', 9], Enter: ['Enter', 'Enter', 13] };
  return {
    touches: true,
    keysPressButtons: true,
    async open(url) { if (page) await page.send('Page.close').catch(() => {}); page = await browser.open(url); },
    eval: (expression) => page.eval(expression),
    waitFor: (expression, ms, what) => page.waitFor(expression, ms, what),
    async click(x, y) {
      await page.mouse('mousePressed', x, y);
      await sleep(50);
      await page.mouse('mouseReleased', x, y);
    },
    async tap(x, y) {
      await page.touch('touchStart', x, y);
      await sleep(50);
      await page.touch('touchEnd', x, y);
    },
    async press(key) {
      const [code, name, keyCode] = keys[key];
      const text = key === ' ' ? ' ' : key === 'Enter' ? '\r' : undefined;
      await page.send('Input.dispatchKeyEvent', { type: 'keyDown', code, key: name,
        windowsVirtualKeyCode: keyCode, text });
      await sleep(60);
      await page.send('Input.dispatchKeyEvent', { type: 'keyUp', code, key: name,
        windowsVirtualKeyCode: keyCode });
    },
    close: () => browser.close(),
  };
}

async function firefox() {
  const browser = await Firefox.launch();
  const keys = { ' ': ' ', Tab: '\uE004', Enter: '\uE007' };
  // Headless Firefox's window never has the focus, and a key there presses no button,
  // even on a page of one button: whether SPACE presses the button is left to Chromium.
  return {
    touches: false,
    keysPressButtons: false,
    open: (url) => browser.goto(url),
    eval: (expression) => browser.eval(expression),
    waitFor: (expression, ms, what) => browser.waitFor(expression, ms, what),
    click: (x, y) => browser.click(x, y),
    press: (key) => browser.press(keys[key]),
    close: () => browser.close(),
  };
}

module.exports = { chromium, firefox };
