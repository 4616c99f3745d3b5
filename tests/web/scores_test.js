// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The browser build served by a real korvald-scores (SQLite, loopback, started here), in
// headless Chromium:
//  - the page takes a ticket and plays a scripted game with its seed; the game is sent
//    from the form beside the picture, and the page shows its verified rank;
//  - the table page lists it, the player's name (with HTML in it) shown as text;
//  - a player whose name is known taps SPACE through the game over: the game goes by
//    itself and is listed;
//  - its Watch link plays the game again with a trace equal, byte for byte, to the desktop
//    game's replay of the same recording;
//  - the player code taken from Chromium into Firefox lists under the same name (the
//    games signed by the browsers' WebCrypto), and another key is refused it;
//  - the Daily button takes a ticket of the day's seed, its game tops the day's table,
//    and a title left alone for 20 s plays that game until a key;
//  - the page plays on when the server stops in the middle of a run.
// With KORVALD_TABLE_SHOTS=FOLDER it also fills a table with a dozen real games and takes
// pictures of the table page, wide and on a phone, into FOLDER.
//   node scores_test.js SITE_DIR KORVALD_SCORES KORVALD DESKTOP_DIR
'use strict';
const { spawn, execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { Browser, sleep } = require('./cdp');
const { chromium, firefox } = require('./browsers');

const [siteDir, scoresBinary, korvald, desktopDir] = process.argv.slice(2);
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) failures += 1;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvald-scores-web-'));
const NAME = `<b>"Ann" & 'Bo'</b>`;

// Starts a game, fires steadily with a reversal now and then, and stops, so the game
// ends between frames 2890 and 3420 after its start (1,300 seeds tried).
function oneGameKeys(first = 5) {
  let keys = `${first} space down\n${first + 1} space up\n`;
  let frame = first + 395;
  for (let shot = 0; frame < first + 2615; ++shot) {
    const held = shot % 9 === 8 ? 33 : 1;
    keys += `${frame} space down\n${frame + held} space up\n`;
    frame += held + 7;
  }
  return keys;
}

// A korvald-scores on a free port of 127.0.0.1; resolves with { url, child }.
function startServer(db) {
  const child = spawn(scoresBinary, ['--port', '0', '--db', db, '--site', siteDir,
    '--relax-real-time'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  child.stderr.on('data', (data) => { log += data; });
  return new Promise((resolve, reject) => {
    child.stdout.on('data', (data) => {
      const match = /127\.0\.0\.1:(\d+)/.exec(String(data));
      if (match) resolve({ url: `http://127.0.0.1:${match[1]}`, child, log: () => log });
    });
    child.on('exit', (code) => reject(new Error(`korvald-scores stopped (${code}): ${log}`)));
  });
}

function stopServer(server) {
  return new Promise((resolve) => {
    if (server.child.exitCode !== null) return resolve();
    server.child.on('exit', resolve);
    server.child.kill('SIGTERM');
  });
}

function request(url, method = 'GET', body = undefined) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method, headers: body ? { 'Content-Type': 'application/json' } : {} }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (d) => { text += d; });
      res.on('end', () => resolve({ status: res.statusCode, text }));
    });
    req.on('error', reject);
    req.end(body === undefined ? '' : body);
  });
}

async function gesture(page) {
  await page.waitFor('KorvaldPage.marks.ready !== null', 20000, 'the start screen');
  await page.mouse('mousePressed', 200, 200);
  await page.mouse('mouseReleased', 200, 200);
  await page.waitFor('KorvaldPage.marks.firstPicture !== null', 5000, 'the banner');
}

function desktopTrace(recording, frames) {
  const input = path.join(work, 'recording.txt');
  const trace = path.join(work, 'desktop.jsonl');
  fs.writeFileSync(input, recording);
  fs.rmSync(path.join(desktopDir, 'Korvald.ini'), { force: true });
  execFileSync(korvald, ['--headless', '--input', input, '--frames', String(frames),
    '--trace', trace], { cwd: desktopDir });
  return fs.readFileSync(trace, 'utf8');
}

// Plays a scripted game on the page with the server's ticket, sends it, reads the answer.
async function playAndSubmit(server) {
  const browser = await Browser.launch(['--autoplay-policy=no-user-gesture-required']);
  try {
    const keys = encodeURIComponent(oneGameKeys());
    const page = await browser.open(`${server.url}/?mute=1&input=data:text/plain,${keys}`);
    await gesture(page);
    const ticket = await page.waitFor('KorvaldPage.table.ticket', 5000, 'a ticket');
    check(/^[0-9a-f]{32}$/.test(ticket.id), `the page took ticket ${ticket.id} with seed ${ticket.seed}`);
    check(await page.eval("!document.getElementById('table-link').hidden && document.getElementById('table-link').getAttribute('href') === '/scores'"),
      'the game page links to the table');
    await page.waitFor("!document.getElementById('submit-score').hidden", 120000, 'the form after the game over');
    const offered = await page.eval('({ score: KorvaldPage.table.offered.score, seedLine: KorvaldPage.table.offered.recording.split("\\n").find((l) => l.startsWith("seed ")) })');
    check(offered.seedLine === `seed ${ticket.seed}`, `the game was played with the ticket's seed (${offered.seedLine})`);
    // The name typed as a player would (the game takes none of its keys).
    await page.eval("document.getElementById('player-name').focus(); true");
    await page.send('Input.insertText', { text: NAME });
    const before = await page.eval('KorvaldPage.pictureCount');
    await page.eval("document.getElementById('submit-button').click(); true");
    const answer = await page.waitFor(
      "/Verified|Not listed|cannot/.test(document.getElementById('score-answer').textContent) && document.getElementById('score-answer').textContent",
      30000, 'the server\'s answer');
    check(answer.startsWith(`Verified: rank 1 with ${offered.score} points.`), `the page says "${answer}"`);
    const after = await page.eval('KorvaldPage.pictureCount');
    check(after > before, `the game went on while its score was checked (${after - before} pictures)`);
    const around = await page.eval("document.querySelector('#score-answer a').getAttribute('href')");
    check(/^\/scores\?around=\d+$/.test(around), `the answer links to the entry in the table (${around})`);
    check(await page.eval(`localStorage.getItem('korvald/name')`) === NAME, 'the name is remembered');
    check(await page.eval("document.getElementById('submit-score').hidden && KorvaldPage.table.sending.queue.length === 0"),
      'the form closes once the name is given, and no game waits');
    // The game page keeps itself for offline play; the table, a page of the same server,
    // is never kept in its place.
    await page.waitFor("navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller || 'ready')", 20000, 'the offline copy');
    await page.goto(`${server.url}/scores`);
    const title = await page.eval('document.title');
    const kept = await page.eval(`caches.open('korvald-site').then((c) => c.match('${server.url}/'))
      .then((r) => r ? r.text() : '').then((t) => t.includes('korvald-page.js'))`);
    check(/best games/.test(title) && kept,
      `through the offline copy /scores is the table ("${title}") and the copy of / is still the game's page`);
    return { score: offered.score, around };
  } finally {
    await browser.close();
  }
}

async function tableAndWatch(server, game) {
  const browser = await Browser.launch();
  try {
    const page = await browser.open(`${server.url}${game.around}`);
    const table = await page.eval(`(() => {
      const row = document.querySelector('tr.mine');
      return row && { name: row.querySelector('td.name').textContent, bold: !!row.querySelector('td.name b'),
        score: Number(row.cells[2].textContent), rank: Number(row.cells[0].textContent),
        watch: row.querySelector('a[href*="replay="]').getAttribute('href'), lang: document.documentElement.lang,
        title: document.title, scripts: document.scripts.length };
    })()`);
    check(table && table.rank === 1 && table.score === game.score,
      `the table lists the game highlighted at rank ${table && table.rank} with ${table && table.score} points`);
    check(table && table.name === NAME && !table.bold, `the name shows as text: ${table && table.name}`);
    check(table && table.lang === 'en' && /Korvald/.test(table.title) && table.scripts === 0,
      `the table page has its language, title "${table && table.title}" and no script`);
    const best = await request(`${server.url}/scores?period=day`);
    check(best.status === 200 && best.text.includes('&lt;b&gt;&quot;Ann&quot;'), 'today\'s table lists it too');

    // Watch: the page plays the entry's recording; in test mode its trace is compared.
    const id = /around=(\d+)/.exec(game.around)[1];
    const recording = (await request(`${server.url}/api/scores/${id}/recording`)).text;
    const entry = JSON.parse((await request(`${server.url}/api/scores/${id}`)).text);
    const frames = entry.frames + 50;  // the game's length, then a moment of its end
    const expected = desktopTrace(recording, frames);
    const watch = await browser.open(`${server.url}${table.watch}&headless=1&trace=1&frames=${frames}`);
    const exit = await watch.waitFor('document.body.dataset.exit', 120000, 'the replay to end').catch(async (e) => {
      const seen = await watch.eval(`({ runs: KorvaldPage.runs, running: KorvaldPage.running, kind: KorvaldPage.runKind,
        log: document.getElementById('log').textContent.slice(-300), error: document.getElementById('error').textContent })`);
      throw new Error(`${e.message}: ${JSON.stringify(seen)} (Watch ${table.watch}, ${frames} frames)`);
    });
    const trace = await watch.eval("document.getElementById('trace').textContent");
    const lines = trace.split('\n').filter(Boolean);
    const over = lines.map((l) => JSON.parse(l)).find((f) => f.GameState === 15);
    check(exit === '0' && trace === expected,
      `Watch plays it again: ${lines.length} trace lines ${trace === expected ? 'equal' : 'differ from'} the desktop's replay byte for byte`);
    check(over && over.Score === game.score, `the replay ends its game with ${over && over.Score} points`);
    check(await watch.eval('KorvaldPage.table.ticket === null'), 'a replay takes no ticket');
  } finally {
    await browser.close();
  }
}

// A player whose name is known taps SPACE through the game over, as a reflex: the game
// goes to the table by itself, with no form, and is listed.
async function knownNameTapsThrough(server) {
  const name = 'Tapper';
  const browser = await Browser.launch(['--autoplay-policy=no-user-gesture-required']);
  try {
    // The game's keys play the game; the taps are the player's own, as the page hears
    // them. (The address holds no more keys: the server reads 8 KiB of it at most.)
    const keys = oneGameKeys();
    const page = await browser.open(`${server.url}/scores`);
    await page.eval(`localStorage.setItem('korvald/name', ${JSON.stringify(name)}), true`);
    await page.goto(`${server.url}/?mute=1&input=data:text/plain,${encodeURIComponent(keys)}`);
    await gesture(page);
    await page.waitFor('KorvaldPage.table.ticket', 5000, 'a ticket');
    await page.waitFor('KorvaldPage.table.gamesOver >= 1', 120000, 'the game over');
    const score = await page.eval('KorvaldPage.table.offered.score');
    let formSeen = false;
    for (let i = 0; i < 6; ++i) {
      await page.key('Space', 'keyDown');
      await sleep(40);
      await page.key('Space', 'keyUp');
      await sleep(120);
      formSeen = formSeen || await page.eval("!document.getElementById('submit-score').hidden");
    }
    const answer = await page.waitFor(
      "/Verified|Not listed|cannot/.test(document.getElementById('score-answer').textContent) && document.getElementById('score-answer').textContent",
      30000, 'the server\'s answer');
    formSeen = formSeen || await page.eval("!document.getElementById('submit-score').hidden");
    check(answer.startsWith(`Verified: rank `) && answer.includes(`with ${score} points`) && !formSeen,
      `with the name known the game went by itself through the SPACE taps: "${answer}"${formSeen ? ', but the form was shown' : ''}`);
    const listed = JSON.parse((await request(`${server.url}/api/scores?limit=100`)).text);
    const entry = (listed.entries || []).find((e) => e.name === name);
    check(entry && entry.score === score, `the table lists ${name} with ${entry ? entry.score : 'nothing'} points (played ${score})`);
  } finally {
    await browser.close();
  }
}

// A game the desktop plays from the seed of the page's ticket, signed by the page's key
// (the browser's own WebCrypto, as the page signs its games) and sent from the page.
async function sendFromPage(b, name, first) {
  const ticket = await b.eval('({ id: KorvaldPage.table.ticket.id, seed: KorvaldPage.table.ticket.seed })');
  const keys = path.join(work, 'keys.txt');
  const rec = path.join(work, 'rec.txt');
  const trace = path.join(work, 'signed.jsonl');
  fs.writeFileSync(keys, oneGameKeys(first));
  fs.rmSync(path.join(desktopDir, 'Korvald.ini'), { force: true });
  execFileSync(korvald, ['--headless', '--seed', String(ticket.seed), '--input', keys,
    '--frames', '5000', '--record', rec, '--trace', trace], { cwd: desktopDir });
  const over = fs.readFileSync(trace, 'utf8').split('\n').filter(Boolean)
    .map((l) => JSON.parse(l)).find((f) => f.GameState === 15);
  const claims = { ticket: ticket.id, name, score: over.Score, recording: fs.readFileSync(rec, 'utf8'),
    version: execFileSync(korvald, ['--version']).toString().split('\n')[1] };
  return b.eval(`(async () => {
    const claims = ${JSON.stringify(claims)};
    const player = KorvaldPage.table.ticket.player;
    claims.signature = await KorvaldPlayer.sign(player, claims);
    claims.key = player.publicKey;
    const r = await fetch('/api/scores', { method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(claims) });
    return { status: r.status, text: await r.text(), key: claims.key };
  })()`);
}

// The player code taken from a Chromium profile into a Firefox one: the same key, so the
// same name lists there; a profile with a key of its own is refused the name.
async function playerCodeAcrossBrowsers(server) {
  const visit = async (b) => {
    await b.open(`${server.url}/?mute=1`);
    await b.waitFor('!!KorvaldPage.table.ticket', 20000, 'a ticket');
  };
  const first = await chromium();
  const second = await firefox();
  const third = await chromium();
  try {
    await visit(first);
    const listed = await sendFromPage(first, 'Mover', 5);
    const code = await first.eval('KorvaldPlayer.load().then((p) => p.code)');
    check(listed.status === 201, `a game signed in Chromium is listed as Mover (${listed.status} ${listed.text.trim().slice(0, 80)})`);
    await visit(second);
    await second.eval(`KorvaldPlayer.take(${JSON.stringify(code)}).then(() => true)`);
    await visit(second);
    const moved = await sendFromPage(second, 'Mover', 42);
    check(moved.status === 201 && moved.key === listed.key,
      `the code taken into Firefox lists under the same name with the same key (${moved.status} ${moved.text.trim().slice(0, 80)})`);
    await visit(third);
    const other = await sendFromPage(third, 'Mover', 79);
    check(other.status === 409 && JSON.parse(other.text).error === 'name_taken',
      `another profile's key is refused the name (${other.status} ${other.text.trim().slice(0, 100)})`);
  } finally {
    await Promise.all([first.close(), second.close(), third.close()]);
  }
}

// The Daily button takes the day's ticket; the game of that attempt is listed in the
// day's table, and a page left untouched on its title for 20 s plays it.
async function dailyAndAttract(server) {
  const daily = JSON.parse((await request(`${server.url}/api/daily`)).text);
  const b = await chromium();
  try {
    await b.open(`${server.url}/?mute=1`);
    await b.waitFor('KorvaldPage.marks.ready !== null', 20000, 'the start screen');
    await b.click(200, 200);
    await b.waitFor("!document.getElementById('daily').hidden", 10000, 'the Daily button');
    const said = await b.eval("document.getElementById('daily').textContent");
    const runs = await b.eval('KorvaldPage.runs');
    const [x, y] = await b.eval(`(() => { const r = document.getElementById('daily').getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
    await b.click(x, y);
    await b.waitFor(`KorvaldPage.runs === ${runs + 1} && KorvaldPage.table.ticket && KorvaldPage.table.ticket.daily`, 10000, 'the daily run');
    const seed = await b.eval('KorvaldPage.table.ticket.seed');
    check(said === `Daily: ${daily.attempts} left` && seed === daily.seed,
      `the Daily button ("${said}") takes a ticket of the day's seed (${seed}, the day's is ${daily.seed})`);
    const sent = await sendFromPage(b, 'Daystar', 5);
    const table = JSON.parse((await request(`${server.url}/api/scores?period=daily`)).text);
    const best = (table.entries || [])[0];
    check(sent.status === 201 && best && best.name === 'Daystar',
      `the attempt is listed at the top of the day's table (${sent.status}, ${best && best.name})`);
    // A fresh visit left alone on its title.
    await b.open(`${server.url}/?mute=1`);
    await b.waitFor('KorvaldPage.marks.ready !== null', 20000, 'the start screen');
    await b.click(200, 200);
    const recording = (await request(`${server.url}/api/scores/${best.id}/recording`)).text;
    await b.waitFor("KorvaldPage.runKind === 'attract' && KorvaldPage.running", 30000, 'the attract loop');
    const input = await b.eval("Module.FS.readFile('/input.txt', { encoding: 'utf8' })");
    check(input === recording, 'after 20 s untouched the title plays the day\'s best game');
    await b.press(' ');
    await b.waitFor("KorvaldPage.runKind === 'play' && KorvaldPage.running && !!KorvaldPage.table.ticket", 10000, 'the player\'s own run');
    check(true, 'a key brings back a run of the player\'s own, with a fresh ticket');
  } finally {
    await b.close();
  }
}

// The server stops while the page plays: the game goes on, nothing breaks.
async function serverGoneMidRun(server) {
  const browser = await Browser.launch(['--autoplay-policy=no-user-gesture-required']);
  try {
    const page = await browser.open(`${server.url}/?mute=1`);
    await gesture(page);
    await page.waitFor('KorvaldPage.table.ticket', 5000, 'a ticket');
    await sleep(3500);  // the banner and the fade
    await page.key('Space', 'keyDown');
    await sleep(60);
    await page.key('Space', 'keyUp');
    await stopServer(server);
    const before = await page.eval('KorvaldPage.pictureCount');
    await sleep(2000);
    const state = await page.eval(`({ pictures: KorvaldPage.pictureCount, running: KorvaldPage.running,
      errors: KorvaldPage.errors.length, panel: document.getElementById('gesture').hidden })`);
    check(state.running && state.panel && state.errors === 0 && state.pictures - before >= 50,
      `with the server stopped the page plays on (${state.pictures - before} pictures in 2 s)`);
    const thrown = page.console.filter((line) => line.startsWith('exception'));
    check(thrown.length === 0, `no uncaught error${thrown.length ? ': ' + thrown[0] : ''}`);
  } finally {
    await browser.close();
  }
}

// A table of real games (the desktop plays each with a ticket's seed), shown wide and on
// a phone.
async function tableShots(folder) {
  const server = await startServer(path.join(work, 'shots.db'));
  try {
    const names = ['Wren', 'Tomasz', 'aiko_7', 'M. Okafor', 'ünal', 'Kit', 'Rosa D.', 'jb',
                   'Salomé', 'Pekka', 'NightOwl', 'Ines'];
    let firstId = null;
    for (let i = 0; i < names.length; ++i) {
      // A player each, as the page's: an Ed25519 key, the ticket asked for it, the game signed.
      const player = crypto.generateKeyPairSync('ed25519');
      const key = player.publicKey.export({ format: 'jwk' }).x;
      const ticket = JSON.parse((await request(`${server.url}/api/tickets`, 'POST',
        JSON.stringify({ key }))).text);
      const keys = path.join(work, 'keys.txt');
      const rec = path.join(work, 'rec.txt');
      const trace = path.join(work, 'shot.jsonl');
      fs.writeFileSync(keys, oneGameKeys(5 + 37 * i));
      fs.rmSync(path.join(desktopDir, 'Korvald.ini'), { force: true });
      execFileSync(korvald, ['--headless', '--seed', String(ticket.seed), '--input', keys,
        '--frames', '5000', '--record', rec, '--trace', trace], { cwd: desktopDir });
      const over = fs.readFileSync(trace, 'utf8').split('\n').filter(Boolean)
        .map((l) => JSON.parse(l)).find((f) => f.GameState === 15);
      const version = execFileSync(korvald, ['--version']).toString().split('\n')[1];
      const recording = fs.readFileSync(rec, 'utf8');
      const claims = ['korvald-score-1', ticket.ticket, names[i], String(over.Score), version,
        crypto.createHash('sha256').update(recording, 'utf8').digest('hex')].join('\n') + '\n';
      const signature = crypto.sign(null, Buffer.from(claims, 'utf8'), player.privateKey)
        .toString('base64url');
      const sent = await request(`${server.url}/api/scores`, 'POST', JSON.stringify({
        ticket: ticket.ticket, name: names[i], score: over.Score, version, recording, key,
        signature }));
      if (sent.status !== 201) throw new Error(`a game for the pictures was refused: ${sent.text}`);
      if (i === 4) firstId = JSON.parse(sent.text).id;
    }
    const browser = await Browser.launch();
    try {
      for (const [file, width, height, mobile, address] of [
        ['scores-table-wide.png', 1100, 720, false, '/scores'],
        ['scores-table-phone.png', 390, 780, true, `/scores?around=${firstId}`]]) {
        const page = await browser.open('about:blank');
        await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile });
        await page.goto(`${server.url}${address}`);
        const shot = await page.send('Page.captureScreenshot', { format: 'png' });
        fs.writeFileSync(path.join(folder, file), Buffer.from(shot.data, 'base64'));
        const wide = await page.eval('document.documentElement.scrollWidth');
        check(wide <= width, `${file}: the table fits ${width} px (${wide} px wide)`);
      }
    } finally {
      await browser.close();
    }
  } finally {
    await stopServer(server);
  }
}

(async () => {
  const server = await startServer(path.join(work, 'scores.db'));
  const started = Date.now();
  const step = async (name, work) => {
    await work();
    console.log(`  (${name} done at ${((Date.now() - started) / 1000).toFixed(1)} s)`);
  };
  try {
    let game = null;
    await step('the game played and sent', async () => { game = await playAndSubmit(server); });
    await step('the table and the replay', () => tableAndWatch(server, game));
    await step('a known name taps through the game over', () => knownNameTapsThrough(server));
    await step('the player code across browsers', () => playerCodeAcrossBrowsers(server));
    await step('the daily challenge and the attract loop', () => dailyAndAttract(server));
    await step('the server stopped mid-run', () => serverGoneMidRun(server));
    if (process.env.KORVALD_TABLE_SHOTS) {
      await step('the pictures', () => tableShots(process.env.KORVALD_TABLE_SHOTS));
    }
  } catch (error) {
    check(false, error.message);
  } finally {
    await stopServer(server);
    fs.rmSync(work, { recursive: true, force: true });
  }
  process.exitCode = failures ? 1 : 0;
})();
