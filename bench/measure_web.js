// What murkle's page costs in headless Chromium against a bare page that
// fills a textarea with the same frames (bench/floor_web.html), measured from
// outside: the bytes a browser fetches (gzipped), the time from navigation to
// the window visible and to the first frame (medians of several launches),
// the page's renderer's CPU time over a stretch left untouched, and its
// private memory (RssAnon) at the end of it (medians of several stretches). Prints one `key value` line per figure
// for each page, prefixed `murkle.` and `floor.`.
//
//     node measure_web.js PAGE_DIR FLOOR_HTML [--launches N] [--idle-seconds S] [--rounds R]
//
// Both pages are served on 127.0.0.1 the same way. Times come from the page's
// own clock (performance.now(), from the start of navigation), read by a
// script placed before the page's own: the view's first painted appearance
// (the animation frame after it is in the document and visible) and the
// moment its text is first set to the first frame.
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const probe = require('../tests/window/web/probe');

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
}

const [pageDir, floorHtml] = process.argv.slice(2);
const launches = option('--launches', 5);
const idleSeconds = option('--idle-seconds', 60);
const rounds = option('--rounds', 5);

// Before any script of the page: notes when the view first shows and when it
// first holds a frame.
function watch() {
  window.murkleBench = { visible: null, firstFrame: null };
  const descriptor = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value');
  Object.defineProperty(HTMLTextAreaElement.prototype, 'value', {
    get: descriptor.get,
    set(text) {
      descriptor.set.call(this, text);
      if (window.murkleBench.firstFrame === null && text) window.murkleBench.firstFrame = performance.now();
    },
    configurable: true,
  });
  const seen = () => {
    const view = document.querySelector('textarea');
    return view && view.isConnected && view.offsetParent !== null && view.getClientRects().length > 0;
  };
  const observer = new MutationObserver(() => {
    if (window.murkleBench.visible !== null || !seen()) return;
    window.murkleBench.visible = -1;
    requestAnimationFrame(() => {
      window.murkleBench.visible = performance.now();
    });
    observer.disconnect();
  });
  observer.observe(document, { childList: true, subtree: true, attributes: true });
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function gzipped(files) {
  return files.reduce((sum, file) => sum + zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length, 0);
}

// The renderer processes of `browser`: their pids and CPU time so far (s).
async function renderers(browser) {
  const session = await browser.newBrowserCDPSession();
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  await session.detach();
  return processInfo.filter((info) => info.type === 'renderer');
}

function rssAnonKb(pid) {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    const match = status.match(/^RssAnon:\s+(\d+)/m);
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

async function openPage(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  await context.addInitScript(watch);
  const page = await context.newPage();
  await page.goto(url);
  return page;
}

// Launches of the pages by turns, so that a change in the machine's load
// falls on both alike.
async function launchTimes(pages) {
  const figures = Object.fromEntries(pages.map(({ name }) => [name, { visible: [], firstFrame: [] }]));
  for (let launch = 0; launch < launches; ++launch) {
    for (const { name, server, file } of pages) {
      const browser = await probe.launch();
      try {
        const page = await openPage(browser, `http://127.0.0.1:${server.address().port}/${file}`);
        const times = await probe.waitFor(() => page.evaluate(() => {
          const b = window.murkleBench;
          return b.visible > 0 && b.firstFrame !== null ? b : null;
        }), 10000, 20);
        if (!times) throw new Error(`${file}: no window or no frame`);
        figures[name].visible.push(times.visible);
        figures[name].firstFrame.push(times.firstFrame);
      } finally {
        await browser.close();
      }
    }
  }
  return figures;
}

// One untouched stretch: CPU time the page's renderer spends over it, its
// memory at the end, and how many ticks the view showed in order.
async function idleRun(server, file) {
  const url = `http://127.0.0.1:${server.address().port}/${file}`;
  const browser = await probe.launch();
  try {
    const page = await openPage(browser, url);
    await probe.waitFor(() => page.evaluate(() => window.murkleBench.firstFrame !== null), 10000);
    const before = await renderers(browser);
    let ticks = 0, last = 0, inOrder = true;
    const end = Date.now() + idleSeconds * 1000;
    while (Date.now() < end) {
      const number = probe.frameNumber(await page.evaluate(() => document.querySelector('textarea').value));
      if (number !== last) {
        if (number !== last + 1) inOrder = false;
        last = number;
        ++ticks;
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    // The page's renderer is the one that worked through the stretch; the
    // others Chromium keeps (a spare, the first blank page) are the same for
    // both pages.
    const after = await renderers(browser);
    let cpu = -1, pid = 0;
    for (const info of after) {
      const earlier = before.find((other) => other.id === info.id);
      const spent = info.cpuTime - (earlier ? earlier.cpuTime : 0);
      if (spent > cpu) [cpu, pid] = [spent, info.id];
    }
    const memory = rssAnonKb(pid);
    return { cpuMs: cpu * 1000, rssAnonKb: memory, ticks, inOrder, lastFrame: last };
  } finally {
    await browser.close();
  }
}

async function main() {
  const floorDir = path.dirname(path.resolve(floorHtml));
  const servers = { murkle: await probe.serve(path.resolve(pageDir)), floor: await probe.serve(floorDir) };
  const files = { murkle: 'index.html', floor: path.basename(floorHtml) };
  const out = [];
  const say = (key, value) => out.push(`${key} ${value}`);
  say('murkle.gzipped_bytes', gzipped(['index.html', 'murkle-loader.js', 'murkle-page.css', 'murkle.js', 'murkle.wasm']
    .map((f) => path.join(pageDir, f))));
  say('floor.gzipped_bytes', gzipped([floorHtml]));
  process.stderr.write(`measuring both: ${launches} launches each, by turns...\n`);
  const times = await launchTimes(['murkle', 'floor'].map((name) => ({ name, server: servers[name], file: files[name] })));
  for (const name of ['murkle', 'floor']) {
    say(`${name}.visible_ms`, median(times[name].visible).toFixed(1));
    say(`${name}.first_frame_ms`, median(times[name].firstFrame).toFixed(1));
    say(`${name}.first_frame_minus_visible_ms`,
        median(times[name].firstFrame.map((frame, i) => frame - times[name].visible[i])).toFixed(1));
  }
  // The untouched stretches of both pages run at once, `rounds` of each:
  // each renderer's own CPU time is what counts.
  process.stderr.write(`measuring both: ${rounds} untouched stretches of ${idleSeconds} s each, at once...\n`);
  const runs = await Promise.all(['murkle', 'floor'].flatMap((name) =>
    Array.from({ length: rounds }, () => idleRun(servers[name], files[name]).then((run) => ({ name, run })))));
  for (const name of ['murkle', 'floor']) {
    const mine = runs.filter((entry) => entry.name === name).map((entry) => entry.run);
    say(`${name}.idle_cpu_ms`, median(mine.map((run) => run.cpuMs)).toFixed(0));
    say(`${name}.rss_anon_kb`, median(mine.map((run) => run.rssAnonKb)));
    say(`${name}.ticks`, median(mine.map((run) => run.ticks)));
    say(`${name}.frames_in_order`, mine.every((run) => run.inOrder) ? 'yes' : 'no');
  }
  for (const server of Object.values(servers)) server.close();
  console.log(out.join('\n'));
}

main().catch((failure) => {
  console.error(failure && failure.stack ? failure.stack : failure);
  process.exit(1);
});
