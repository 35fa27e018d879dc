// Runs a test program built for the browser (a .js and its .wasm) in a page
// of headless Chromium, as a command runs: its arguments given, its standard
// output and error passed through, its exit status this process's. ctest
// starts the browser tree's test programs through it (their emulator).
//     node run_in_page.js <program.js> [arguments...]
'use strict';

const path = require('path');
const { serve, launch } = require('./probe');

async function main() {
  const [program, ...args] = process.argv.slice(2);
  const folder = path.dirname(path.resolve(program));
  const server = await serve(folder);
  const browser = await launch();
  let status = 1;
  try {
    const page = await browser.newPage();
    let ended;
    const end = new Promise((resolve) => {
      ended = resolve;
    });
    await page.exposeFunction('murkleWrite', (stream, text) => {
      (stream === 1 ? process.stdout : process.stderr).write(text + '\n');
    });
    await page.exposeFunction('murkleEnd', (code) => ended(code));
    page.on('pageerror', (error) => {
      process.stderr.write(`run_in_page: ${error.message}\n`);
      ended(1);
    });
    await page.addInitScript((args) => {
      window.Module = {
        arguments: args,
        thisProgram: 'test',
        print: (text) => window.murkleWrite(1, text),
        printErr: (text) => window.murkleWrite(2, text),
        onExit: (code) => window.murkleEnd(code),
        onAbort: (what) => {
          window.murkleWrite(2, `aborted: ${what}`);
          window.murkleEnd(1);
        },
      };
    }, args);
    // A page of its own beside the program, made here.
    const url = `http://127.0.0.1:${server.address().port}/run-in-page.html`;
    await page.route(url, (route) => route.fulfill({
      contentType: 'text/html; charset=utf-8',
      body: `<!DOCTYPE html><meta charset="utf-8"><body><script src="${path.basename(program)}"></script>`,
    }));
    await page.goto(url);
    status = await end;
  } finally {
    await browser.close();
    await new Promise((resolve) => server.close(resolve));
  }
  return status;
}

main().then((status) => process.exit(status), (failure) => {
  console.error(`run_in_page: ${failure && failure.stack ? failure.stack : failure}`);
  process.exit(1);
});
