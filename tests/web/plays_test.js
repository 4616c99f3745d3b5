// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The page played as a player would, in headless Chromium:
//  - it is ready for the first gesture within 2 s and shows the banner within 0.5 s of it;
//  - sound starts after the gesture: the audio context runs and the song is heard;
//  - a key, a mouse click and a touch each fire a shot, the on-page Esc button and the
//    Escape key go back and leave;
//  - the high score is kept in local storage across a reload, and a game's recording,
//    downloaded from the page, plays back the same game in the desktop build;
//  - a gamepad plugged in after the start works: a face button fires, Start goes back,
//    a second pad works like the first, sticks and triggers never act as a key;
//  - a replay link plays its input script frame for frame as the desktop does;
//  - the game runs 50 frames a second, stops while the page is frozen (as a hidden tab
//    is) and goes on after it without a burst of frames to catch up.
//   node plays_test.js SITE_URL KORVALD_BINARY DESKTOP_DIR
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { Browser, sleep } = require('./cdp');

const [site, korvald, desktopDir] = process.argv.slice(2);
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) failures += 1;
}

function desktopTrace(args) {
  const trace = path.join(desktopDir, 'plays-desktop.jsonl');
  fs.rmSync(path.join(desktopDir, 'Korvald.ini'), { force: true });
  execFileSync(korvald, ['--headless', '--trace', trace, ...args], { cwd: desktopDir });
  return fs.readFileSync(trace, 'utf8');
}

const traceOf = (text) => text.split('\n').filter(Boolean).map((line) => JSON.parse(line));
const recording = "(() => { try { return Module.FS.readFile('/recording.txt', {encoding: 'utf8'}); } catch (e) { return ''; } })()";
const count = (text, pattern) => text.split('\n').filter((line) => line.endsWith(pattern)).length;

async function gesture(page) {
  await page.waitFor('KorvaldPage.marks.ready !== null', 10000, 'the start screen');
  await page.mouse('mousePressed', 400, 300);
  await page.mouse('mouseReleased', 400, 300);
  await page.waitFor('KorvaldPage.marks.firstPicture !== null', 5000, 'the banner');
}

// Waits until the game has seen `n` releases of `key` (its recording notes every change).
async function waitForReleases(page, key, n) {
  await page.waitFor(`(${recording}).split('\\n').filter((l) => l.endsWith('${key} up')).length >= ${n}`,
    5000, `release ${n} of ${key} to reach the game`);
}

async function playByHand(browser) {
  const page = await browser.open(`${site}/?seed=5&trace=1`);
  await gesture(page);
  const marks = await page.eval('KorvaldPage.marks');
  check(marks.ready <= 2000, `ready for the gesture ${marks.ready.toFixed(0)} ms after opening (at most 2000)`);
  const banner = marks.firstPicture - marks.gesture;
  check(banner <= 500, `banner shown ${banner.toFixed(0)} ms after the gesture (at most 500)`);

  // The title's song starts once the banner and the fade are over.
  await page.waitFor('KorvaldPage.loudFrames > 0', 8000, 'the song to be heard');
  const audio = await page.eval('({ state: KorvaldPage.audio.state, node: !!KorvaldPage.songNode, loud: KorvaldPage.loudFrames })');
  check(audio.state === 'running' && audio.node && audio.loud > 0,
    `audio context ${audio.state}, song node playing, ${audio.loud} frames heard`);

  // SPACE on the title starts a game; then a key, a click and a touch each fire.
  await page.key('Space', 'keyDown');
  await sleep(60);
  await page.key('Space', 'keyUp');
  await waitForReleases(page, 'space', 1);
  await sleep(700);
  await page.key('Space', 'keyDown');
  await sleep(60);
  await page.key('Space', 'keyUp');
  await waitForReleases(page, 'space', 2);
  await sleep(700);
  await page.mouse('mousePressed', 400, 300);
  await sleep(60);
  await page.mouse('mouseReleased', 400, 300);
  await waitForReleases(page, 'space', 3);
  await sleep(700);
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
  await page.touch('touchStart', 400, 300);
  await sleep(60);
  await page.touch('touchEnd', 400, 300);
  await waitForReleases(page, 'space', 4);
  await sleep(300);

  // The on-page Esc button leaves the game; ESCAPE on the title closes it.
  const button = await page.eval("(() => { const r = document.getElementById('escape').getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()");
  await page.mouse('mousePressed', button.x, button.y);
  await sleep(60);
  await page.mouse('mouseReleased', button.x, button.y);
  await waitForReleases(page, 'escape', 1);
  await sleep(300);
  await page.key('Escape', 'keyDown');
  await sleep(60);
  await page.key('Escape', 'keyUp');
  await page.waitFor('document.body.dataset.exit', 5000, 'the game to close');

  const frames = traceOf(await page.eval("document.getElementById('trace').textContent"));
  const shots = frames.filter((f) => f.GameState === 10 &&
    f.Sounds.includes('FSOUND_PlaySound(MissileSample)')).length;
  check(shots >= 3, `${shots} shots fired by a key, a click and a touch (at least 3)`);
  const states = frames.map((f) => f.GameState);
  const backToTitle = states.lastIndexOf(3) > states.indexOf(10) && states.indexOf(10) > 0;
  check(backToTitle, 'the Esc button went back to the title');
  await page.send('Target.closeTarget', { targetId: 'ignored' }).catch(() => {});
}

// Scripted gamepads in place of the browser's: the test plugs them in and sets their
// buttons, sticks and triggers; the page reads them through navigator.getGamepads().
const scriptedPads = `(() => {
  const pads = [null, null, null, null];
  const pad = (index) => ({ index, id: 'Korvald test pad ' + index, connected: true,
    mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) });
  navigator.getGamepads = () => pads.slice();
  window.testPads = {
    connect(index) {
      pads[index] = pad(index);
      const event = new Event('gamepadconnected');
      event.gamepad = pads[index];
      window.dispatchEvent(event);
    },
    button(index, b, value) {
      Object.assign(pads[index].buttons[b], { pressed: value > 0.5, touched: value > 0, value });
    },
    // Both sticks and both triggers (buttons 6 and 7 of the standard layout) at once.
    analogue(index, value) {
      pads[index].axes = [value, -value, value, -value];
      this.button(index, 6, Math.abs(value));
      this.button(index, 7, Math.abs(value));
    },
  };
})()`;

async function gamepad(browser) {
  const page = await browser.open(`${site}/?seed=5&trace=1&mute=1`, scriptedPads);
  await gesture(page);
  // The state of the last whole line of the trace the game is writing.
  const state = "(() => { const t = Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' }); " +
    "const lines = t.split('\\n'); lines.pop(); " +
    "return lines.length ? JSON.parse(lines[lines.length - 1]).GameState : -1; })()";
  const tap = async (pad, button) => {
    await page.eval(`testPads.button(${pad}, ${button}, 1)`);
    await sleep(100);
    await page.eval(`testPads.button(${pad}, ${button}, 0)`);
  };
  // A pad plugged in after the start: its A starts a game from the title and fires.
  await page.eval('testPads.connect(0)');
  await page.waitFor(`${state} === 3`, 8000, 'the title');
  await tap(0, 0);
  await waitForReleases(page, 'space', 1);
  await page.waitFor(`${state} === 10`, 5000, 'a game started by A');
  await sleep(500);
  await tap(0, 0);
  await waitForReleases(page, 'space', 2);
  // Sticks and triggers, drifting and then pushed all the way: never a key.
  for (const value of [0.1, -0.3, 1, -1, 0.6, 0]) {
    await page.eval(`testPads.analogue(0, ${value})`);
    await sleep(150);
  }
  // A second pad works like the first: X fires, Start goes back to the title.
  await page.eval('testPads.connect(1)');
  await sleep(100);
  await tap(1, 2);
  await waitForReleases(page, 'space', 3);
  await sleep(300);
  await tap(1, 9);
  await waitForReleases(page, 'escape', 1);
  await page.waitFor(`${state} === 3`, 5000, 'the title after Start');

  const frames = traceOf(await page.eval("Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' })"));
  const shots = frames.filter((f) => f.GameState === 10 &&
    f.Sounds.includes('FSOUND_PlaySound(MissileSample)')).length;
  check(shots === 2, `${shots} shots from a tap of A and a tap of X on a second pad (2 wanted)`);
  const presses = count(await page.eval(recording), 'space down');
  check(presses === 3, `${presses} presses of SPACE reached the game (3 wanted: sticks and triggers are no keys)`);
}

async function keepScoreAndRecording(browser) {
  // An attract-mode game to its end in the page's test mode: it keeps its high score.
  const page = await browser.open(`${site}/?headless=1&autoplay=1&seed=3&frames=7800&trace=1`);
  await page.waitFor('document.body.dataset.exit', 300000, 'the attract game');
  const pageTrace = await page.eval("document.getElementById('trace').textContent");
  const stored = await page.eval("localStorage.getItem('korvald/Korvald.ini') || ''");
  const kept = Number((stored.match(/^Hi=(\d+)/m) || [])[1]);
  const atGameOver = traceOf(pageTrace).find((f) => f.GameState === 15);
  check(atGameOver && kept >= atGameOver.HighScore && kept > 0,
    `high score ${kept} kept in local storage at the game's end`);

  // The recording the page offers plays back the same game in the desktop build.
  const link = await page.eval("(() => { const a = document.getElementById('recording'); return { shown: a.style.display !== 'none', href: a.href }; })()");
  check(link.shown && link.href.startsWith('blob:'), 'a link to the recording is offered after the game');
  const script = await page.eval(`fetch(${JSON.stringify(link.href)}).then((r) => r.text())`);
  const scriptFile = path.join(desktopDir, 'page-recording.txt');
  fs.writeFileSync(scriptFile, script);
  const replayed = desktopTrace(['--input', scriptFile, '--frames', '7800']);
  check(replayed === pageTrace, 'the downloaded recording replays the page\'s game in the desktop build');

  // A reload of the page for play reads it back.
  await page.goto(`${site}/?seed=9&trace=1&frames=1&mute=1`);
  await gesture(page);
  await page.waitFor('document.body.dataset.exit', 10000, 'the one-frame run');
  const first = traceOf(await page.eval("document.getElementById('trace').textContent"))[0];
  check(first.HighScore === kept, `after a reload the game starts with high score ${first.HighScore}`);
}

async function replayLink(browser) {
  const page = await browser.open(`${site}/?replay=scripted-game.txt&trace=1&frames=250&mute=1`);
  await gesture(page);
  await page.waitFor('document.body.dataset.exit', 30000, 'the replay');
  const pageTrace = await page.eval("document.getElementById('trace').textContent");
  const desktop = desktopTrace(['--input', path.resolve(__dirname, 'scripted-game.txt'), '--frames', '250']);
  check(pageTrace === desktop && pageTrace.length > 0,
    'a replay link plays its script in real time as the desktop does, frame for frame');
}

async function clockPacing(browser) {
  const page = await browser.open(`${site}/?seed=5&mute=1`);
  await gesture(page);
  await sleep(3500);  // the banner and the fade
  const count = () => page.eval('KorvaldPage.pictureCount');
  const before = await count();
  const started = Date.now();
  await sleep(2000);
  const rate = (await count() - before) / ((Date.now() - started) / 1000);
  check(rate >= 30 && rate <= 52, `${rate.toFixed(1)} frames a second (50 wanted)`);
  // A long stall (as after a hidden tab comes back): the game goes on where it was.
  const stalledAt = await count();
  await page.eval('(() => { const t = performance.now(); while (performance.now() - t < 1500) {} })()');
  const resumed = Date.now();
  await sleep(1000);
  const afterStall = await count() - stalledAt;
  const allowed = Math.ceil((Date.now() - resumed) / 20) + 3;
  check(afterStall > 0 && afterStall <= allowed,
    `${afterStall} frames in the ${Date.now() - resumed} ms after a stall of 1.5 s (no burst: at most ${allowed})`);
  // A frozen page, as a hidden tab, gets no animation frames: the game's clock stops.
  await page.send('Page.setWebLifecycleState', { state: 'frozen' });
  await page.send('Page.setWebLifecycleState', { state: 'active' });
  const hiddenAt = await count();
  await sleep(1000);
  const hidden = await page.eval('document.visibilityState');
  const whileHidden = await count() - hiddenAt;
  check(hidden !== 'hidden' || whileHidden === 0, `${whileHidden} frames in 1 s while the page is ${hidden}`);
}

(async () => {
  for (const test of [playByHand, gamepad, keepScoreAndRecording, replayLink, clockPacing]) {
    const browser = await Browser.launch(['--autoplay-policy=user-gesture-required']);
    try {
      await test(browser);
    } catch (error) {
      check(false, `${test.name}: ${error.message}`);
    } finally {
      await browser.close();
    }
  }
  process.exitCode = failures ? 1 : 0;
})();
