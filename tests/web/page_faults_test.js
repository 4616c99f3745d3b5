// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The page's own faults as a player meets them, the same cases in headless Chromium and
// headless Firefox:
//  - a site whose data file is missing, cut short or junk says so on the page;
//  - after a click or a touch on the Sound or Scale button, SPACE fires (it does not
//    press the button again); a button reached with Tab takes SPACE; the name box keeps
//    its keys;
//  - a run that cannot go to the table says why where the table's link would be, and a
//    site with no table says nothing;
//  - finished games go to the table one after another, in order, through a busy server
//    and a refused name.
//   node page_faults_test.js chromium|firefox SITE_URL SITE_DIR [TEST_NAME...]
// (SITE_URL serves nodata/, shortdata/ and junkdata/ beside the site; SITE_DIR is the
// built site, served again by the ticket stand-in.)
'use strict';
const { sleep } = require('./cdp');
const { chromium, firefox } = require('./browsers');
const { startTicketStub } = require('./ticket_stub');

const [which, site, siteDir, ...only] = process.argv.slice(2);
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${which}: ${what}`);
  if (!ok) failures += 1;
}

const shots = `(() => { try { return Module.FS.readFile('/recording.txt', {encoding: 'utf8'})
  .split('\\n').filter((l) => l.endsWith('space down')).length; } catch (e) { return -1; } })()`;
const middleOf = (id) => `(() => { const r = document.getElementById('${id}').getBoundingClientRect();
  return [r.x + r.width / 2, r.y + r.height / 2]; })()`;

async function startPlaying(b, url) {
  await b.open(url);
  await b.waitFor('KorvaldPage.marks.ready !== null', 20000, 'the start screen');
  await b.click(200, 200);
  await b.waitFor('KorvaldPage.marks.firstPicture !== null', 10000, 'the banner');
  await sleep(4000);  // the banner and the fade, which take no keys
}

// A data file missing, cut short or of junk: the page says what is wrong, not "Loading".
async function dataFileFaults(b) {
  const cases = [
    ['without its data file', 'nodata', /site is incomplete: the game's data file korvald\.data is not there \(the server says 404/],
    ['with its data file cut short', 'shortdata', /korvald\.data is damaged: it holds 500000 bytes where the game expects \d+\./],
    ['with a data file of junk', 'junkdata', /korvald\.data is damaged: the game cannot read its pictures/],
  ];
  for (const [what, folder, says] of cases) {
    await b.open(`${site}/${folder}/?mute=1`);
    await b.waitFor('document.body.dataset.exit', 20000, what).catch(() => {});
    const shown = await b.eval(`({ panel: !document.getElementById('gesture').hidden,
      text: document.getElementById('gesture-text').textContent,
      help: document.getElementById('gesture-help').textContent })`);
    check(shown.panel && says.test(shown.text) && /Reload/.test(shown.text + shown.help),
      `a site ${what}: the page says "${shown.text.split('\n')[0]}"`);
  }
}

// The buttons beside the picture, clicked or touched, leave SPACE to the game.
async function buttonsLeaveSpaceToTheGame(b) {
  await startPlaying(b, `${site}/?seed=5&mute=1`);
  const ways = [['click', b.click]];
  if (b.touches) ways.push(['touch', b.tap]);
  for (const [way, press] of ways) {
    for (const id of ['mute', 'scaling']) {
      const state = "KorvaldPage.muted + '/' + KorvaldPage.scaling";
      const before = await b.eval(state);
      const [x, y] = await b.eval(middleOf(id));
      await press(x, y);
      await sleep(100);
      const pressed = await b.eval(state);
      const fired = await b.eval(shots);
      for (let i = 0; i < 5; ++i) {
        await b.press(' ');
        await sleep(150);
      }
      await sleep(200);
      const after = { state: await b.eval(state), shots: await b.eval(shots) - fired };
      check(pressed !== before && after.state === pressed && after.shots === 5,
        `after a ${way} on #${id} (${before} -> ${pressed}) 5 SPACE presses fired ${after.shots} times and left it ${after.state}`);
    }
  }
  // Tab to the Scale button: SPACE presses it, and is no shot.
  for (let i = 0; i < 8 && await b.eval('document.activeElement.id') !== 'scaling'; ++i) await b.press('Tab');
  const before = { scaling: await b.eval('KorvaldPage.scaling'), shots: await b.eval(shots) };
  await b.press(' ');
  await sleep(300);
  const after = { focus: await b.eval('document.activeElement.id'), scaling: await b.eval('KorvaldPage.scaling'),
    shots: await b.eval(shots) };
  check(after.focus === 'scaling' && (after.scaling !== before.scaling || !b.keysPressButtons) &&
    after.shots === before.shots,
    `SPACE on the Scale button reached with Tab ${b.keysPressButtons ? `pressed it (${before.scaling} -> ${after.scaling})` : 'was the button\'s'} and fired ${after.shots - before.shots} times`);
  // The name box keeps SPACE and Enter: typed into it, not fired.
  await b.eval(`(() => { KorvaldPage.table.ticket = { id: 'test', seed: 5 };
    localStorage.removeItem('korvald/name'); KorvaldPage.gameOver(100); return true; })()`);
  await b.waitFor("!document.getElementById('submit-score').hidden", 5000, 'the name form');
  const [x, y] = await b.eval(middleOf('player-name'));
  await b.click(x, y);
  await b.eval("document.getElementById('player-name').value = 'Ann', true");
  const fired = await b.eval(shots);
  await b.press(' ');
  await sleep(200);
  const typed = { value: await b.eval("document.getElementById('player-name').value"),
    focus: await b.eval('document.activeElement.id'), shots: await b.eval(shots) - fired };
  check(typed.focus === 'player-name' && typed.value === 'Ann ' && typed.shots === 0,
    `the name box took SPACE ("${typed.value}") and the game fired ${typed.shots} times`);
  await b.eval('localStorage.clear(), true');
}

// Where the table's link would be, the page says why this run cannot go to the table.
async function tableTroubleIsSaid(b) {
  const stub = await startTicketStub(siteDir);
  const shown = `({ started: KorvaldPage.started, styled: getComputedStyle(document.getElementById('stage')).position === 'fixed', link: !document.getElementById('table-link').hidden,
    note: document.getElementById('table-note').hidden ? '' : document.getElementById('table-note').textContent })`;
  const visit = async (tickets) => {
    stub.tickets = tickets;
    await b.open(`${stub.url}/?mute=1`);
    await b.waitFor('KorvaldPage.started', 20000, `the run after a ticket answered "${tickets}"`);
    return b.eval(shown);
  };
  try {
    // A static host: no table, nothing said; its copy kept for offline play says nothing
    // either when the host is gone.
    let seen = await visit('none');
    check(!seen.link && seen.note === '', `a site with no table shows no link and says nothing ("${seen.note}")`);
    const controlled = await b.waitFor(`navigator.serviceWorker.ready.then(() => new Promise((r) =>
      setTimeout(() => r(navigator.serviceWorker.controller ? 'yes' : 'no'), 500)))`, 20000, 'the offline copy');
    if (controlled === 'no') await b.open(`${stub.url}/?mute=1`);
    seen = await visit('drop');
    check(seen.note === '', `the offline copy of a site with no table says nothing when its host is gone ("${seen.note}")`);

    const cases = [
      ['ticket', (s) => s.link && s.note === '' && s.styled, 'a ticket (and the page styled and playing under a strict policy): the link to the table, nothing said'],
      ['drop', (s) => !s.link && /^The score table cannot be reached: this game cannot go to the table\.$/.test(s.note),
        'the table gone after a visit'],
      ['busy', (s) => !s.link && /^The score table gave no ticket \(the server is busy\): this game cannot go to the table\.$/.test(s.note),
        'the table refusing a ticket'],
      ['hang', (s) => !s.link && /^The score table did not answer in time: this game cannot go to the table\.$/.test(s.note),
        'the table not answering'],
    ];
    for (const [tickets, good, what] of cases) {
      seen = await visit(tickets);
      check(good(seen), `${what}: link ${seen.link ? 'shown' : 'hidden'}, the page says "${seen.note}"`);
    }
    // The bar keeps the words beside the picture, clear of the buttons.
    const clash = await b.eval(`(() => {
      const boxes = [...document.querySelectorAll('#screen, #bar > button, #table-note')].map((el) => el.getBoundingClientRect());
      return boxes.some((a, i) => boxes.some((c, j) => j > i && a.x < c.x + c.width && c.x < a.x + a.width && a.y < c.y + c.height && c.y < a.y + a.height));
    })()`);
    check(!clash, 'the words stand clear of the picture and the buttons');
  } finally {
    await b.eval('localStorage.clear(), true').catch(() => {});
    await stub.close();
  }
}

// Finished games go to the table in the order they ended: the form asks for the name
// once, a busy server gets the game again, a refused name brings the form back with the
// server's words, and a game refused for good holds back its run's later games.
async function gamesWaitTheirTurn(b) {
  const stub = await startTicketStub(siteDir);
  const state = `({ form: !document.getElementById('submit-score').hidden,
    line: document.getElementById('score-line').textContent,
    said: document.getElementById('score-answer').textContent,
    waiting: KorvaldPage.table.sending.queue.length, name: localStorage.getItem('korvald/name') })`;
  const gameOver = (score) => b.eval(`KorvaldPage.gameOver(${score}), true`);
  const send = async (name) => {
    await b.eval(`document.getElementById('player-name').value = ${JSON.stringify(name)}, true`);
    const [x, y] = await b.eval(middleOf('submit-button'));
    await b.click(x, y);
  };
  const sent = () => stub.received.map((g) => `${g.score}:${g.name}`).join(' ');
  try {
    await b.open(`${stub.url}/?mute=1`);
    await b.eval("localStorage.removeItem('korvald/name'), true");
    await b.waitFor('KorvaldPage.started && !!KorvaldPage.table.ticket', 20000, 'a ticket');
    await gameOver(100);
    await gameOver(200);
    let seen = await b.eval(state);
    check(seen.form && /100 points \(and 1 more game waiting\)/.test(seen.line) && stub.received.length === 0,
      `two games over with no name: the form asks ("${seen.line}") and nothing is sent`);

    stub.scores = ['busy', 'listed', 'name', 'listed'];
    await send('Ann');
    await b.waitFor("/goes again in/.test(document.getElementById('score-answer').textContent)", 5000, 'the busy answer');
    seen = await b.eval(state);
    check(!seen.form && /^Not listed for now: every checker is busy.*goes again in 2 s\.$/.test(seen.said),
      `a busy server: the page says "${seen.said}"`);
    await b.waitFor("!document.getElementById('submit-score').hidden", 10000, 'the form again for the refused name');
    seen = await b.eval(state);
    check(sent() === '100:Ann 100:Ann 200:Ann' && /^Not sent: the name holds a control character\. Choose another name\.$/.test(seen.said) &&
      /200 points\./.test(seen.line) && seen.name === '',
      `the first game again, then the second with its name refused: sent ${sent()}, the page says "${seen.said}"`);
    await send('Bo');
    await b.waitFor("KorvaldPage.table.sending.queue.length === 0 && /^Verified/.test(document.getElementById('score-answer').textContent)", 5000, 'the second game listed');
    seen = await b.eval(state);
    check(sent() === '100:Ann 100:Ann 200:Ann 200:Bo' && !seen.form && seen.name === 'Bo',
      `with another name the second game is listed: sent ${sent()}, "${seen.said}"`);

    // Refused for good: the run's next game is not sent, and the page says why.
    stub.scores = ['mismatch'];
    await gameOver(300);
    await b.waitFor("/^Not listed/.test(document.getElementById('score-answer').textContent)", 5000, 'the refusal');
    await gameOver(400);
    await sleep(300);
    seen = await b.eval(state);
    check(sent().endsWith('200:Bo 300:Bo') && seen.waiting === 0 && /cannot go to the table: an earlier game of its run was not listed/.test(seen.said),
      `after a refusal for good the run's next game is held back: sent ${sent()}, "${seen.said}"`);
  } finally {
    await b.eval('localStorage.clear(), true').catch(() => {});
    await stub.close();
  }
}

const tests = { dataFileFaults, buttonsLeaveSpaceToTheGame, tableTroubleIsSaid, gamesWaitTheirTurn };
(async () => {
  const launch = which === 'firefox' ? firefox : chromium;
  for (const [name, test] of Object.entries(tests)) {
    if (only.length && !only.includes(name)) continue;
    const b = await launch();
    try {
      await test(b);
    } catch (error) {
      check(false, `${name}: ${error.message}`);
    } finally {
      await b.close();
    }
  }
  process.exitCode = failures ? 1 : 0;
})();
