// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Runs the page's test mode in headless Firefox and saves the trace it wrote:
//   node run_page_firefox.js URL TRACE_OUT
// Prints the run's wall time and exits with the game's exit code.
'use strict';
const fs = require('fs');
const { Firefox } = require('./bidi');

(async () => {
  const [url, traceOut] = process.argv.slice(2);
  const browser = await Firefox.launch();
  try {
    const started = Date.now();
    await browser.goto(url);
    const exit = await browser.waitFor('document.body.dataset.exit', 600000, 'the end of the run');
    fs.writeFileSync(traceOut, await browser.eval("document.getElementById('trace').textContent"));
    const log = await browser.eval("document.getElementById('log').textContent");
    if (log) process.stderr.write(log);
    console.log(`firefox page run: ${((Date.now() - started) / 1000).toFixed(2)} s, exit ${exit}`);
    process.exitCode = Number(exit);
  } finally {
    await browser.close();
  }
})().catch((error) => { console.error(`run_page_firefox: ${error.message}`); process.exit(1); });
