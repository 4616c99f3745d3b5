// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The page around the game, in headless Chromium, as a player meets it:
//  - ESCAPE on the title starts a fresh run in place, and SPACE then plays it with the
//    high score kept;
//  - every failure to start says why on the page (a replay that is garbage, missing,
//    unreachable, not an address or too large; a browser without WebAssembly);
//  - the bar of buttons and the recording link never overlap the picture or each other,
//    on a desktop and on a phone held either way;
//  - a hidden tab holds the frames and the sound, and a press goes on;
//  - the picture fills a 1920x1080 screen in automatic scaling, with its shape kept;
//  - the site installs (its manifest) and plays offline after one visit.
//   KORVALD_SITE_DIR=FOLDER node page_test.js SITE_URL KORVALD_BINARY DESKTOP_DIR [TEST_NAME...]
// (FOLDER: the site the offline test serves itself, to stop its server.)
'use strict';
const { spawn } = require('child_process');
const path = require('path');
const { Browser, sleep } = require('./cdp');

const [site, korvald, desktopDir, ...only] = process.argv.slice(2);
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) failures += 1;
}

const traceOf = (text) => text.split('\n').filter(Boolean).map((line) => JSON.parse(line));
const recording = "(() => { try { return Module.FS.readFile('/recording.txt', {encoding: 'utf8'}); } catch (e) { return ''; } })()";

async function press(page, key) {
  await page.key(key, 'keyDown');
  await sleep(60);
  await page.key(key, 'keyUp');
}

async function gesture(page) {
  await page.waitFor('KorvaldPage.marks.ready !== null', 10000, 'the start screen');
  await page.mouse('mousePressed', 200, 200);
  await page.mouse('mouseReleased', 200, 200);
  await page.waitFor('KorvaldPage.marks.firstPicture !== null', 5000, 'the banner');
}

async function setViewport(page, width, height, mobile = false) {
  await page.send('Emulation.setDeviceMetricsOverride',
    { width, height, deviceScaleFactor: 1, mobile });
  await page.eval('new Promise((r) => requestAnimationFrame(() => { KorvaldPage.fit(); r(true); }))');
}

// ESCAPE on the title ends the run; the page starts a fresh one in place, which SPACE
// plays, and the best score the player had is still there.
async function escapeStartsAfresh(browser) {
  const page = await browser.open(`${site}/?seed=5&trace=1&mute=1`);
  await page.eval("localStorage.setItem('korvald/Korvald.ini', '[Settings]\\nHi=4321\\n'); true");
  await page.reload();
  await gesture(page);
  await sleep(4000);  // the banner and the fade, which take no keys
  await press(page, 'Escape');
  await page.waitFor('KorvaldPage.runs === 2 && KorvaldPage.running', 15000, 'a fresh run');
  const first = traceOf(await page.eval("document.getElementById('trace').textContent"));
  check(first.length > 0 && first[0].HighScore === 4321, 'the first run started with the stored high score');
  const shown = await page.eval("({ gesture: document.getElementById('gesture').hidden, text: document.body.innerText })");
  check(shown.gesture && !/Reload the page/.test(shown.text), 'the page goes on with no "reload" message');
  // The fresh run: SPACE starts a game, ESCAPE twice leaves it and the run.
  await sleep(3000);
  await press(page, 'Space');
  await page.waitFor(`(${recording}).split('\\n').some((l) => l.endsWith('space up'))`, 5000, 'SPACE to reach the fresh run');
  await sleep(1500);
  await press(page, 'Escape');
  await page.waitFor(`(${recording}).split('\\n').filter((l) => l.endsWith('escape up')).length >= 1`, 5000, 'ESCAPE to reach the game');
  await sleep(500);
  await press(page, 'Escape');
  await page.waitFor('KorvaldPage.runs === 3', 15000, 'the second run to end');
  const second = traceOf(await page.eval("document.getElementById('trace').textContent"));
  check(second.some((f) => f.GameState === 10), 'SPACE on the fresh run\'s title started a game');
  check(second.length > 0 && second[0].HighScore === 4321, `the fresh run kept the high score (${second.length ? second[0].HighScore : 'no trace'})`);
}

// Each way a start can fail ends with the reason on the page, and no uncaught error.
async function failuresAreSaid(browser) {
  const cases = [
    ['a replay that is no input script', 'replay=garbage.txt', /not a Korvald recording/],
    ['a replay that is not there', 'replay=nothere.txt', /no replay at nothere\.txt.*404/],
    ['a replay on a server that does not answer', 'replay=http://127.0.0.1:9/x.txt', /could not be downloaded/],
    ['a replay address that is not one', 'replay=http://%5Bbad', /not a web address/],
    ['a replay over the input-script limit', 'replay=huge.txt', /too large \(73400320 bytes/],
  ];
  for (const [what, query, says] of cases) {
    const page = await browser.open(`${site}/?${query}&mute=1`);
    await page.waitFor('document.body.dataset.exit', 15000, what).catch(() => {});
    const text = await page.eval("document.getElementById('gesture').hidden ? '' : document.getElementById('gesture-text').textContent");
    const thrown = page.console.filter((line) => line.startsWith('exception'));
    check(says.test(text) && thrown.length === 0, `${what}: the page says "${text.split('\n')[0]}"${thrown.length ? ' and threw ' + thrown[0] : ''}`);
  }
  const memory = await (await browser.open(`${site}/?replay=huge.txt&mute=1`)).eval('performance.memory ? performance.memory.usedJSHeapSize : 0');
  check(memory < 60 * 1024 * 1024, `the too-large replay was not downloaded (${(memory / 1048576).toFixed(1)} MB of script heap)`);

  const page = await browser.open('about:blank');
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'delete window.WebAssembly;' });
  await page.goto(`${site}/?mute=1`);
  await page.waitFor('document.body.dataset.exit', 10000, 'the page without WebAssembly').catch(() => {});
  const text = await page.eval("document.getElementById('gesture-text').textContent");
  check(/no WebAssembly/.test(text), `without WebAssembly the page says "${text}"`);
}

// Boxes of the picture, the buttons and the recording link, in page pixels.
const boxes = `(() => {
  const box = (el) => { const r = el.getBoundingClientRect(); return { id: el.id || el.tagName, x: r.x, y: r.y, w: r.width, h: r.height }; };
  return [document.getElementById('screen'), ...document.querySelectorAll('#bar > button, #recording, #submit-score, #score-answer, #table-link, #table-note')]
    .filter((el) => !el.hidden && el.getClientRects().length).map(box);
})()`;
const overlap = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

async function barBesidePicture(browser) {
  const page = await browser.open(`${site}/?seed=3&mute=1`);
  await gesture(page);
  // A game's end offers its recording, and, in a run with a score server's ticket, the
  // form that sends it with its answer and the link to the table.
  await page.eval(`(() => {
    KorvaldPage.table.ticket = { id: 'test', seed: 3 };
    KorvaldPage.gameOver(12345);
    const answer = document.getElementById('score-answer');
    answer.textContent = 'Verified: rank 12 with 12345 points. See it in the table';
    answer.hidden = false;
    document.getElementById('table-link').hidden = false;
    return true; })()`);
  await page.waitFor("!document.getElementById('recording').hidden && !document.getElementById('submit-score').hidden", 2000, 'the recording link and the form');
  for (const [width, height, mobile] of [[1280, 800, false], [844, 390, true], [390, 844, true]]) {
    await setViewport(page, width, height, mobile);
    const all = await page.eval(boxes);
    const clashes = [];
    for (let i = 0; i < all.length; ++i) {
      const a = all[i];
      if (a.x < 0 || a.y < 0 || a.x + a.w > width + 0.5 || a.y + a.h > height + 0.5) clashes.push(`${a.id} off the screen`);
      for (let j = i + 1; j < all.length; ++j) if (overlap(a, all[j])) clashes.push(`${a.id} over ${all[j].id}`);
    }
    const link = all.find((b) => b.id === 'recording');
    check(link && clashes.length === 0, `at ${width}x${height} the link, the form, the ${all.length - 5} buttons and the picture do not overlap${clashes.length ? ': ' + clashes.join(', ') : ''}`);
    const turn = await page.eval("!document.getElementById('turn').hidden");
    check(turn === (height > width), `at ${width}x${height} the page ${turn ? 'says' : 'does not say'} to turn the phone`);
  }
  // The next game's first shot takes the link away; the form that asks for a name stays
  // (a SPACE at the game over is a reflex), until its own Not now closes it.
  await setViewport(page, 1280, 800);
  await press(page, 'Space');
  await page.waitFor("document.getElementById('recording').hidden", 2000, 'the link to go').catch(() => {});
  check(await page.eval("document.getElementById('recording').hidden && !document.getElementById('submit-score').hidden"),
    'the link goes when the next game starts, and the form stays');
  await page.eval("document.getElementById('not-now').click(); true");
  const waiting = await page.eval("({ form: document.getElementById('submit-score').hidden, waiting: KorvaldPage.table.sending.queue.length, said: document.getElementById('score-answer').textContent })");
  check(waiting.form && waiting.waiting === 1 && /the game waits until you give a name/.test(waiting.said),
    `Not now closes the form and the game waits: "${waiting.said}"`);
}

async function scalingFills(browser) {
  const page = await browser.open(`${site}/?seed=3&mute=1`);
  await page.waitFor('KorvaldPage.marks.ready !== null', 10000, 'the start screen');
  await setViewport(page, 1920, 1080);
  const auto = await page.eval(boxes);
  const picture = auto.find((b) => b.id === 'screen');
  check(Math.abs(picture.h - 1080) <= 1 && Math.abs(picture.w / picture.h - 4 / 3) < 0.01,
    `automatic scaling fills 1920x1080 with the shape kept: ${picture.w}x${picture.h}`);
  await page.eval("document.getElementById('scaling').click(); true");
  const sharp = (await page.eval(boxes)).find((b) => b.id === 'screen');
  check(sharp.w === 800 && sharp.h === 600, `sharp scaling keeps whole steps: ${sharp.w}x${sharp.h}`);
  await page.reload();
  await page.waitFor('KorvaldPage.marks.ready !== null', 10000, 'the start screen');
  check(await page.eval('KorvaldPage.scaling') === 'sharp', 'the scaling chosen is remembered');
  await page.eval("localStorage.removeItem('korvald/scaling'); true");
}

// A hidden tab: no frames, the sound suspended; back on it, a press goes on.
async function hiddenTabPauses(browser) {
  const page = await browser.open(`${site}/?seed=5`);
  await gesture(page);
  await page.waitFor('KorvaldPage.mixedFrames > 0', 8000, 'the sound to run');
  await sleep(4000);  // past the banner and the fade, to the title's frames
  const hide = (hidden) => page.eval(`(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => ${hidden} });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => '${hidden ? 'hidden' : 'visible'}' });
    document.dispatchEvent(new Event('visibilitychange'));
    return true; })()`);
  await hide(true);
  await sleep(300);
  const before = await page.eval('({ pictures: KorvaldPage.pictureCount, mixed: KorvaldPage.mixedFrames, state: KorvaldPage.audio.state })');
  await sleep(1000);
  const after = await page.eval('({ pictures: KorvaldPage.pictureCount, mixed: KorvaldPage.mixedFrames })');
  check(before.state === 'suspended' && after.mixed === before.mixed,
    `while hidden the sound is ${before.state} and mixed ${after.mixed - before.mixed} frames`);
  check(after.pictures === before.pictures, `while hidden the game drew ${after.pictures - before.pictures} pictures`);
  await hide(false);
  const overlay = await page.eval("!document.getElementById('paused').hidden");
  await sleep(500);
  const held = await page.eval('KorvaldPage.pictureCount') - after.pictures;
  check(overlay && held === 0, `back on the tab the page shows "paused" and holds the game (${held} pictures)`);
  await press(page, 'Space');
  await sleep(1000);
  const going = await page.eval("({ pictures: KorvaldPage.pictureCount, state: KorvaldPage.audio.state, overlay: !document.getElementById('paused').hidden, shots: (" + recording + ").split('\\n').filter((l) => l.endsWith('space down')).length })");
  check(going.pictures > after.pictures && going.state === 'running' && !going.overlay && going.shots === 0,
    `a press goes on: ${going.pictures - after.pictures} pictures, sound ${going.state}, the press not taken as a shot`);
}

// The sound button and the keys of the page: remembered, and Enter on a focused button
// presses it instead of firing.
async function buttonsAndKeys(browser) {
  const page = await browser.open(`${site}/?seed=5`);
  await page.waitFor('KorvaldPage.marks.ready !== null', 10000, 'the start screen');
  // Before the first gesture the buttons work (and do not start the game).
  await page.eval("document.getElementById('mute').click(); true");
  check(await page.eval("KorvaldPage.muted && localStorage.getItem('korvald/muted') === '1' && KorvaldPage.marks.gesture === null"),
    'the sound button works before the first gesture');
  await page.reload();
  await gesture(page);
  check(await page.eval("KorvaldPage.muted && document.getElementById('mute').textContent === 'Sound off'"),
    'being muted is remembered across a reload');
  await page.eval("document.getElementById('mute').click(); true");
  // Tab to the full-screen button and press Enter: it is the button's, not a shot.
  await page.send('Input.dispatchKeyEvent', { type: 'keyDown', code: 'Tab', key: 'Tab', windowsVirtualKeyCode: 9 });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', code: 'Tab', key: 'Tab', windowsVirtualKeyCode: 9 });
  await page.eval("document.getElementById('scaling').focus(); true");
  const focused = await page.eval("document.activeElement.id + ':' + document.activeElement.matches(':focus-visible')");
  for (const type of ['keyDown', 'keyUp']) {
    await page.send('Input.dispatchKeyEvent', { type, code: 'Enter', key: 'Enter', windowsVirtualKeyCode: 13,
      text: type === 'keyDown' ? '\r' : undefined });
  }
  await sleep(300);
  const state = await page.eval("({ scaling: KorvaldPage.scaling, shots: (" + recording + ").split('\\n').filter((l) => / (space|enter) down$/.test(l)).length })");
  check(state.scaling === 'sharp' && state.shots === 0, `Enter on the focused button (${focused}) pressed it (scaling ${state.scaling}) and fired ${state.shots} times`);
  // M turns the music off as on the desktop, and says so.
  for (const type of ['keyDown', 'keyUp']) {
    await page.send('Input.dispatchKeyEvent', { type, code: 'KeyM', key: 'm', windowsVirtualKeyCode: 77,
      text: type === 'keyDown' ? 'm' : undefined });
  }
  const note = await page.eval("document.getElementById('note').textContent");
  check(note === 'Music off', `M turns the music off: the page says "${note}"`);
  await page.eval("localStorage.clear(); true");
}

// The site installs: its manifest names the game, its icons and where it starts; after
// one visit it loads and plays with its server stopped.
async function installsAndPlaysOffline(browser) {
  const folder = process.env.KORVALD_SITE_DIR;
  if (!folder) { check(false, 'KORVALD_SITE_DIR names no site folder to serve'); return; }
  const server = spawn('python3', [path.resolve(__dirname, '../../scripts/serve-site.py'), folder, '0'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  try {
    const port = await new Promise((resolve, reject) => {
      server.stdout.on('data', (data) => {
        const match = /127\.0\.0\.1:(\d+)/.exec(String(data));
        if (match) resolve(match[1]);
      });
      server.on('exit', () => reject(new Error('the site server did not start')));
    });
    const url = `http://127.0.0.1:${port}`;
    const page = await browser.open(`${url}/?seed=3&mute=1`);
    const manifest = await page.eval(`fetch('manifest.webmanifest').then((r) => r.text()).then((text) => {
      const m = JSON.parse(text);
      return Promise.all((m.icons || []).map((icon) => fetch(icon.src).then((r) => r.ok && r.headers.get('Content-Type') === 'image/png')))
        .then((icons) => ({ name: m.name, start: m.start_url, icons: icons.length, good: icons.every(Boolean) }));
    })`);
    check(manifest.name === 'Korvald' && manifest.start && manifest.icons > 0 && manifest.good,
      `the manifest is JSON with name ${manifest.name}, start URL ${manifest.start} and ${manifest.icons} icons that load`);
    const kept = await page.waitFor(`navigator.serviceWorker.ready
      .then(() => caches.open('korvald-site')).then((c) => c.keys()).then((k) => k.length >= 13 && k.length)`,
      30000, 'the site to be kept for offline play');
    server.kill();
    await new Promise((resolve) => server.on('exit', resolve));
    await page.goto(`${url}/?seed=4&mute=1`);
    await gesture(page);
    await sleep(5000);  // past the banner and the fade, to the title's frames
    const pictures = await page.eval('KorvaldPage.pictureCount');
    const gone = await page.eval(`fetch('http://127.0.0.1:${port}/nothing-kept').then(() => false, () => true)`);
    check(gone && pictures > 10, `with the server stopped the page loads from its ${kept} kept files and plays (${pictures} pictures)`);
  } finally {
    server.kill();
  }
}

const tests = { escapeStartsAfresh, failuresAreSaid, barBesidePicture, scalingFills, hiddenTabPauses,
  buttonsAndKeys, installsAndPlaysOffline };
(async () => {
  for (const [name, test] of Object.entries(tests)) {
    if (only.length && !only.includes(name)) continue;
    const browser = await Browser.launch(['--autoplay-policy=no-user-gesture-required']);
    try {
      await test(browser);
    } catch (error) {
      check(false, `${name}: ${error.message}`);
    } finally {
      await browser.close();
    }
  }
  process.exitCode = failures ? 1 : 0;
})();
