// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Runs the page's test mode in headless Chromium and saves what it wrote:
//   node run_page.js URL TRACE_OUT [PICTURE_DIR]
// TRACE_OUT gets the trace's lines; PICTURE_DIR gets each picture the page kept, as PNG.
// Prints the run's wall time and exits with the game's exit code.
'use strict';
const fs = require('fs');
const path = require('path');
const { Browser } = require('./cdp');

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
    console.log(`page run: ${seconds.toFixed(2)} s, game ${inPage.toFixed(3)} s, exit ${exit}`);
    process.exitCode = Number(exit);
  } finally {
    await browser.close();
  }
})().catch((error) => { console.error(`run_page: ${error.message}`); process.exit(1); });
