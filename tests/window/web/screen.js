// Keeps a screenshot of murkle's page up to date, for scripts/run.sh --web
// where there is no display: headless Chromium opens the page at `url` and
// writes `file` every 2 s (beside it first, then renamed, so a viewer never
// sees half a picture) until the program ends or this process is stopped.
//     node screen.js <url> <file>
'use strict';

const fs = require('fs');
const { launch } = require('./probe');

async function main() {
  const [url, file] = process.argv.slice(2);
  const browser = await launch();
  const stop = () => browser.close().finally(() => process.exit(0));
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
  const page = await browser.newPage({ viewport: { width: 640, height: 480 } });
  await page.goto(url);
  for (;;) {
    await page.screenshot({ path: file + '.part.png' });
    fs.renameSync(file + '.part.png', file);
    // What the page says, without the button it may offer after it.
    const status = await page.locator('#murkle-status').evaluate((element) => {
      if (element.hidden) return '';
      const texts = Array.from(element.childNodes,
                               (node) => (node.nodeType === Node.TEXT_NODE ? node.textContent : ''));
      return texts.join('').trim();
    });
    if (status) {
      console.log(`run: the page says: ${status}`);
      break;
    }
    await new Promise((resolve) => setTimeout(resolve, 2000));
  }
  await browser.close();
}

main().catch((failure) => {
  console.error(`run: ${failure.message || failure}`);
  process.exit(1);
});
