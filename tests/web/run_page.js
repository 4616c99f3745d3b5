// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Runs the page's test mode in headless Chromium and saves what it wrote:
//   node run_page.js URL TRACE_OUT [PICTURE_DIR]
// TRACE_OUT gets the trace's lines; PICTURE_DIR gets each picture the page kept, as PNG.
// Prints the run's wall time, the game's time by the page's clock, the CPU time of the
// page's renderer process (its busiest child process: the game's thread and the
// compiler threads beside it) and exits with the game's exit code.
'use strict';
const fs = require('fs');
const path = require('path');
const { Browser } = require('./cdp');

// CPU seconds (user and system) of the busiest process under `root`: the page's renderer.
function busiestChildCpuSeconds(root) {
  const processes = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      // Fields after the command's closing parenthesis: state, ppid, ... utime (12), stime (13).
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      processes.push({ pid: Number(name), ppid: Number(fields[1]),
                       ticks: Number(fields[11]) + Number(fields[12]) });
    } catch (e) { /* gone meanwhile */ }
  }
  let busiest = 0;
  const todo = [root];
  while (todo.length > 0) {
    const parent = todo.pop();
    for (const p of processes) {
      if (p.ppid !== parent) continue;
      todo.push(p.pid);
      busiest = Math.max(busiest, p.ticks);
    }
  }
  return busiest / 100;  // clock ticks of 1/100 s on Linux
}

(async () => {
  const [url, traceOut, pictureDir] = process.argv.slice(2);
  const browser = await Browser.launch();
  try {
    const started = Date.now();
    const page = await browser.open(url);
    const exit = await page.waitFor('document.body.dataset.exit', 600000, 'the end of the run');
    const seconds = (Date.now() - started) / 1000;
    const trace = await page.eval("document.getElementById('trace').textContent");
    fs.writeFileSync(traceOut, trace);
    if (pictureDir) {
      const pictures = await page.eval(
        "Object.fromEntries(Object.entries(KorvaldPage.pictures))");
      for (const [name, dataUrl] of Object.entries(pictures)) {
        const base64 = dataUrl.slice(dataUrl.indexOf(',') + 1);
        fs.writeFileSync(path.join(pictureDir, path.basename(name)), Buffer.from(base64, 'base64'));
      }
    }
    const log = await page.eval("document.getElementById('log').textContent");
    if (log) process.stderr.write(log);
    const marks = await page.eval('KorvaldPage.marks');
    const inPage = (marks.finished - marks.run) / 1000;
    const cpu = busiestChildCpuSeconds(browser.child.pid);
    console.log(`page run: ${seconds.toFixed(2)} s, game ${inPage.toFixed(3)} s, ` +
                `renderer cpu ${cpu.toFixed(2)} s, exit ${exit}`);
    process.exitCode = Number(exit);
  } finally {
    await browser.close();
  }
})().catch((error) => { console.error(`run_page: ${error.message}`); process.exit(1); });
