// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The player in the page, against the score server's stand-in (ticket_stub.js), in
// headless Chromium or Firefox:
//  - every ticket names this browser's key and every game is signed with it; a player
//    who gives no name is listed under the key's own name, and a name another key owns
//    brings the form back with words; a page of no secure context says it keeps no key;
//  - the player code taken from one browser profile into another (of the other
//    browser) lists under the same name with the same key; a text that is no code is
//    refused in words;
//  - the Daily button counts the day's attempts, a daily run plays the day's seed, and
//    with none left the run practises it and sends nothing;
//  - after 20 s untouched the title plays the day's best game, and a key brings back a
//    run of the player's own with a fresh ticket.
//   node players_test.js chromium|firefox SITE_DIR [TEST_NAME...]
'use strict';
const crypto = require('crypto');
const { sleep } = require('./cdp');
const { chromium, firefox } = require('./browsers');
const { startTicketStub } = require('./ticket_stub');

const [which, siteDir, ...only] = process.argv.slice(2);
const launchers = { chromium, firefox };
const other = which === 'firefox' ? 'chromium' : 'firefox';
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${which}: ${what}`);
  if (!ok) failures += 1;
}

const middleOf = (id) => `(() => { const r = document.getElementById('${id}').getBoundingClientRect();
  return [r.x + r.width / 2, r.y + r.height / 2]; })()`;
const clickOn = async (b, id) => { const [x, y] = await b.eval(middleOf(id)); await b.click(x, y); };
const text = (b, id) => b.eval(`document.getElementById('${id}').hidden ? '' : document.getElementById('${id}').textContent`);
const defaultName = (key) => `Player-${crypto.createHash('sha256').update(Buffer.from(key, 'base64url')).digest('hex').slice(0, 10)}`;

async function started(b, url) {
  await b.open(url);
  await b.waitFor('KorvaldPage.marks.ready !== null', 20000, 'the start screen');
  await b.click(200, 200);
  await b.waitFor('KorvaldPage.marks.firstPicture !== null && KorvaldPage.started', 10000, 'the banner');
}

async function sendAs(b, name) {
  await b.waitFor("!document.getElementById('submit-score').hidden", 5000, 'the name form');
  await b.eval(`document.getElementById('player-name').value = ${JSON.stringify(name)}, true`);
  await clickOn(b, 'submit-button');
}

// Tickets carry the key, games its signature; no name is the key's own name; a name
// another key owns is said in words, with the way to another.
async function keysSignGames(b, stub) {
  await started(b, `${stub.url}/?mute=1`);
  await b.waitFor('!!KorvaldPage.table.ticket', 5000, 'a ticket');
  const key = stub.ticketBodies[0] && stub.ticketBodies[0].key;
  check(/^[A-Za-z0-9_-]{43}$/.test(key || '') && Buffer.from(key, 'base64url').length === 32,
    `the ticket names a 32-byte public key (${key})`);
  const help = await text(b, 'name-help');
  await b.eval('KorvaldPage.gameOver(120), true');
  await sendAs(b, '');
  await b.waitFor("/^Verified/.test(document.getElementById('score-answer').textContent)", 5000, 'the game listed');
  const game = stub.received[0];
  check(game.name === defaultName(key) && game.key === key && game.signatureHolds,
    `no name given: sent as ${game.name} (the key's own is ${defaultName(key)}), signed by the ticket's key: ${game.signatureHolds}`);
  const note = await text(b, 'name-note');
  check(note.includes(defaultName(key)) && /yours while this browser keeps your player key/.test(note),
    `the page says so once: "${note}"`);
  check(/losing the key loses\s+the name/i.test(await b.eval("document.getElementById('name-help').textContent")),
    'the name form says that losing the key loses the name');

  // Another key's name: the game waits, the form asks for another in words.
  stub.owners.Bo = 'another-key';
  await b.eval("localStorage.setItem('korvald/name', 'Bo'), KorvaldPage.gameOver(130), true");
  await b.waitFor("!document.getElementById('submit-score').hidden", 5000, 'the form again');
  const said = await text(b, 'score-answer');
  check(/^Not sent: another player owns this name; choose another\. That name belongs to another player.s key: type another, or leave the field empty to be listed as Player-[0-9a-f]{10}, your key.s own name\.$/.test(said) &&
    stub.received.length === 2 && stub.received[1].signatureHolds,
    `a name another key owns: "${said}"`);
  await sendAs(b, 'Dee');
  await b.waitFor('KorvaldPage.table.sending.queue.length === 0', 5000, 'the game under another name');
  check(stub.received[2].name === 'Dee' && stub.received[2].signatureHolds && stub.received[2].ticket === stub.received[1].ticket,
    `then listed as ${stub.received[2].name}, signed again for the new name`);
  check(help === '' || /Empty: your key.s own name/.test(help), 'the form offers to leave the name empty');
}

// A page of no secure context (a plain http address other than this machine's): no key,
// and the page says so where the table's link would be.
async function plainHttpSaysNoKey(b, stub) {
  if (which !== 'chromium') return;
  const http = await chromium(['--host-resolver-rules=MAP korvald.test 127.0.0.1']);
  try {
    await http.open(stub.url.replace('127.0.0.1', 'korvald.test') + '/?mute=1');
    await http.waitFor('KorvaldPage.started', 20000, 'the run');
    await http.waitFor("!document.getElementById('table-note').hidden", 5000, 'the words');
    const note = await text(http, 'table-note');
    check(/not served over https.*no way to keep a player key: games cannot go to the table/.test(note) &&
      await http.eval('KorvaldPage.table.ticket === null'),
      `over plain http the page takes no ticket and says "${note}"`);
  } finally {
    await http.close();
  }
}

// The player code from one profile into another: the same key, the same name.
async function playerCodeMoves(b, stub) {
  await started(b, `${stub.url}/?mute=1`);
  await b.waitFor('!!KorvaldPage.table.ticket', 5000, 'a ticket');
  await clickOn(b, 'player-code');
  await b.waitFor("!document.getElementById('player-panel').hidden", 5000, 'the player code');
  const code = await b.eval("document.getElementById('player-code-shown').value");
  const panel = await text(b, 'player-panel');
  check(/^[A-Za-z0-9_-]{43}$/.test(code) && /Losing the key loses the name/.test(panel),
    `the page shows the player code (${code.length} characters) and says losing the key loses the name`);
  await b.eval("localStorage.setItem('korvald/name', 'Cara'), KorvaldPage.gameOver(140), true");
  await b.waitFor('KorvaldPage.table.sending.queue.length === 0', 5000, 'the first game');
  const firstKey = stub.received[0].key;

  const c = await launchers[other]();
  try {
    await started(c, `${stub.url}/?mute=1`);
    await c.waitFor('!!KorvaldPage.table.ticket', 5000, 'a ticket there');
    await clickOn(c, 'player-code');
    await c.waitFor("!document.getElementById('player-panel').hidden", 5000, 'the player code there');
    const own = await c.eval("document.getElementById('player-code-shown').value");
    check(own !== code, `the other ${other} profile has a key of its own`);
    const cases = [['not a code', 'hello'], ['one character short', code.slice(1)], ['a character too many', `${code}A`]];
    for (const [what, given] of cases) {
      await c.eval(`document.getElementById('player-code-taken').value = ${JSON.stringify(given)}, true`);
      await clickOn(c, 'take-code');
      await c.waitFor("document.getElementById('player-answer').textContent !== ''", 3000, 'the answer');
      const said = await text(c, 'player-answer');
      check(/^That is not a player code/.test(said) && await c.eval("document.getElementById('player-code-shown').value") === own,
        `${what}: refused ("${said}"), the key kept`);
      await c.eval("document.getElementById('player-answer').textContent = '', true");
    }
    await c.eval(`document.getElementById('player-code-taken').value = ${JSON.stringify(` ${code}\n`)}, true`);
    await clickOn(c, 'take-code');
    await c.waitFor(`document.getElementById('player-code-shown').value === ${JSON.stringify(code)}`, 3000, 'the code taken');
    // A new visit plays as the player taken in.
    await started(c, `${stub.url}/?mute=1`);
    await c.waitFor('!!KorvaldPage.table.ticket', 5000, 'a ticket for the code taken in');
    await c.eval("localStorage.setItem('korvald/name', 'Cara'), KorvaldPage.gameOver(150), true");
    await c.waitFor('KorvaldPage.table.sending.queue.length === 0', 5000, 'the game from the other profile');
    const moved = stub.received[stub.received.length - 1];
    const said = await text(c, 'score-answer');
    check(moved.key === firstKey && moved.name === 'Cara' && moved.signatureHolds && /^Verified/.test(said) &&
      stub.ticketBodies[stub.ticketBodies.length - 1].key === firstKey,
      `from ${which} into ${other}: the ticket and the game are for the same key, listed as ${moved.name} ("${said}")`);
  } finally {
    await c.close();
  }
}

// The Daily button: attempts left, a daily ticket of the day's seed, practice after.
async function dailyAttempts(b, stub) {
  await started(b, `${stub.url}/?mute=1`);
  await b.waitFor("!document.getElementById('daily').hidden", 5000, 'the Daily button');
  check(await text(b, 'daily') === 'Daily: 3 left', `the button says "${await text(b, 'daily')}"`);
  const daily = async () => {
    const runs = await b.eval('KorvaldPage.runs');
    await clickOn(b, 'daily');
    await b.waitFor(`KorvaldPage.runs === ${runs + 1} && KorvaldPage.running`, 10000, 'the daily run');
  };
  await daily();
  await b.waitFor('!!KorvaldPage.table.ticket', 5000, 'the daily ticket');
  const ticket = await b.eval('({ seed: KorvaldPage.table.ticket.seed })');
  const seedLine = await b.eval("Module.FS.readFile('/recording.txt', { encoding: 'utf8' }).split('\\n').find((l) => l.startsWith('seed '))");
  check(stub.ticketBodies[stub.ticketBodies.length - 1].daily === true && ticket.seed === 4242 && seedLine === 'seed 4242' &&
    await text(b, 'daily') === 'Daily: 2 left', `a daily run takes a daily ticket and plays the day's seed (${seedLine}); the button says "${await text(b, 'daily')}"`);
  await b.eval("localStorage.setItem('korvald/name', 'Eve'), KorvaldPage.gameOver(160), true");
  await b.waitFor('KorvaldPage.table.sending.queue.length === 0', 5000, 'the daily game');
  await b.eval('KorvaldPage.gameOver(170), true');
  check(stub.received.length === 1 && /later games of a daily run are not sent/.test(await text(b, 'score-answer')),
    'only the daily run\'s first game is sent');

  // The server says the attempts are used (another browser of this key played them).
  stub.dailyUsed[stub.ticketBodies[0].key] = 3;
  await daily();
  await b.waitFor("KorvaldPage.runKind === 'practice'", 5000, 'the practice run');
  const note = await text(b, 'table-note');
  const practice = await b.eval("Module.FS.readFile('/recording.txt', { encoding: 'utf8' }).split('\\n').find((l) => l.startsWith('seed '))");
  check(/attempts of today.*practises the day.s seed and sends nothing/.test(note) && practice === 'seed 4242' &&
    await text(b, 'daily') === 'Daily: practise', `attempts used: the page says "${note}", plays ${practice}, the button says "${await text(b, 'daily')}"`);
  await b.eval('KorvaldPage.gameOver(180), true');
  await sleep(300);
  check(stub.received.length === 1, 'a practice game is not sent');
}

// After 20 s untouched the title plays the day's best; a key brings a fresh run back.
async function attractLoop(b, stub) {
  const recording = require('fs').readFileSync(require('path').join(__dirname, 'scripted-game.txt'), 'utf8');
  stub.dailyBest = { entry: { id: '7', name: 'Best', score: 900, rank: 1 }, recording };
  await started(b, `${stub.url}/?mute=1`);
  await b.waitFor('!!KorvaldPage.table.ticket', 5000, 'a ticket');
  const asked = stub.asked;
  await sleep(15000);
  check(await b.eval("KorvaldPage.runKind") === 'play', 'after 15 s the title is still the player\'s');
  await b.waitFor("KorvaldPage.runKind === 'attract' && KorvaldPage.running", 12000, 'the attract loop');
  const shown = await b.eval("({ input: Module.FS.readFile('/input.txt', { encoding: 'utf8' }), pictures: KorvaldPage.pictureCount, ticket: KorvaldPage.table.ticket && KorvaldPage.table.ticket.id })");
  // The run's banner and fade show no pictures of their own.
  const moving = await b.waitFor(`KorvaldPage.pictureCount > ${shown.pictures} + 50`, 12000, 'the game played').then(() => true, () => false);
  check(shown.input === recording && moving && shown.ticket === null,
    `after 20 s untouched the page plays the day's best game (its recording: ${shown.input === recording}, pictures moving: ${moving}, ticket: ${shown.ticket})`);
  await b.press(' ');
  await b.waitFor("KorvaldPage.runKind === 'play' && KorvaldPage.running && !!KorvaldPage.table.ticket", 10000, 'a run of the player\'s own');
  check(stub.asked === asked + 1 && await b.eval('KorvaldPage.attract.stopped') === 1,
    `a key stops it: a fresh run with a fresh ticket (${stub.asked - asked} asked)`);
}

const tests = { keysSignGames, plainHttpSaysNoKey, playerCodeMoves, dailyAttempts, attractLoop };
(async () => {
  for (const [name, test] of Object.entries(tests)) {
    if (only.length && !only.includes(name)) continue;
    const b = await launchers[which]();
    const stub = await startTicketStub(siteDir);
    try {
      await test(b, stub);
    } catch (error) {
      check(false, `${name}: ${error.message}`);
    } finally {
      await b.close();
      await stub.close();
    }
  }
  process.exitCode = failures ? 1 : 0;
})();
