// Probing murkle's page from outside, as a user and a screen reader meet it:
// Debian's Chromium driven by playwright-core, the page served on 127.0.0.1
// on a free port, the accessibility tree read from Chromium itself (the
// DevTools protocol), frames computed from musl's generator.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');

const PAGE_DIR = process.env.MURKLE_PAGE_DIR || '';

// ---- frames, from the C library the program draws them from

// musl's rand(), unseeded: a 64-bit linear congruential generator from 0,
// each value its top 31 bits.
function musl() {
  let seed = 0n;
  return () => {
    seed = (6364136223846793005n * seed + 1n) & 0xffffffffffffffffn;
    return Number(seed >> 33n);
  };
}

const GLYPHS = '.:_ ;O%/\\?';

function frames(count) {
  const rand = musl();
  const all = [];
  for (let n = 0; n < count; ++n) {
    let frame = '';
    for (let line = 0; line < 20; ++line) {
      for (let column = 0; column < 32; ++column) frame += GLYPHS[rand() % 10];
      frame += '\n';
    }
    all.push(frame);
  }
  return all;
}

const FRAMES = frames(200);

// 1-based number of `text` among the frames, or 0.
function frameNumber(text) {
  return FRAMES.indexOf(text) + 1;
}

// ---- the table every desktop shares (behaviours.json), this desktop's column

// Its form (the fields, their types) is checked once, by
// behaviours_form_test.py; what is read here is trusted to have it.
const TABLE = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'behaviours.json'), 'utf8'));
const DESKTOP = 'web';

// The failures at the entry or in a tick: { fault, next (0 at the entry), message }.
function failureCases(where) {
  return TABLE.failures.filter((failure) => failure.where === where)
    .map(({ fault, next, message }) => ({ fault, next: next || 0, message }));
}

// What a row holds a test to, by key.
class Expected {
  constructor(name, values) {
    this.name = name;
    this.values = values;
  }

  value(key) {
    if (!(key in this.values)) throw new Error(`behaviours.json: ${this.name} expects no ${key}`);
    return this.values[key];
  }

  text(key) {
    return this.value(key);
  }

  number(key) {
    return this.value(key);
  }

  // [WIDTH, HEIGHT] (or [X, Y], [LEAST, MOST]).
  size(key) {
    return this.value(key);
  }

  // #rrggbb as [r, g, b].
  colour(key) {
    const hex = this.value(key);
    return [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
  }

  list(key) {
    return this.value(key);
  }
}

// The rows, each with `test` (the test of this desktop that checks it, or
// null where it says `no:`) and `expected`.
function behaviours(desktop = DESKTOP) {
  return TABLE.behaviours.map((row) => {
    const cell = row[desktop];
    const test = cell === 'yes' ? row.test : cell.startsWith('no:') ? null : cell;
    return { name: row.test, test, expected: new Expected(row.test, row.expects || {}) };
  });
}

// What the table holds this desktop's test `test` to: the row it checks,
// `row` naming it where it checks several.
function expected(test, row) {
  const mine = behaviours().filter((found) => found.test === test && (row === undefined || found.name === row));
  if (mine.length !== 1) {
    throw new Error(`behaviours.json has ${mine.length} rows ${row ? `named ${row} ` : ''}that ${test} checks on ` +
                    `${DESKTOP}, not one`);
  }
  return mine[0].expected;
}

// ---- serving the page

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
};

// Serves `folder` on 127.0.0.1 on a port the system picks, each file with
// `headers` too (a site's Content-Security-Policy); resolves to the server.
function serve(folder, headers = {}) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(folder, path.normalize(name === '/' ? '/index.html' : name));
    if (!file.startsWith(folder + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                                'Cache-Control': 'no-store', ...headers });
      response.end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// ---- the browser

// Debian's Chromium, found on PATH.
function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

const CHROMIUM_FLAGS = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                        '--no-first-run'];

// `options` as playwright-core's launch takes them (env: the browser's
// environment). Scroll bars are drawn as a visitor's Chromium draws them:
// headless, Playwright would hide them all, and a bar the page shows by
// mistake could not be seen.
async function launch(options = {}) {
  return chromium.launch({ executablePath: chromiumPath(), args: CHROMIUM_FLAGS,
                           ignoreDefaultArgs: ['--hide-scrollbars'], ...options });
}

// Polls `condition` (async) until it gives something true, or `timeout` ms pass.
async function waitFor(condition, timeout = 5000, step = 50) {
  const end = Date.now() + timeout;
  for (;;) {
    const result = await condition();
    if (result || Date.now() >= end) return result;
    await new Promise((resolve) => setTimeout(resolve, step));
  }
}

// The page's accessibility tree as Chromium gives it to screen readers:
// nodes with role, name, description and properties; `ignored` ones are
// those a screen reader does not meet, kept for their place in the tree.
async function accessibilityTree(page) {
  const session = await page.context().newCDPSession(page);
  try {
    const { nodes } = await session.send('Accessibility.getFullAXTree');
    return nodes.map((node) => {
      const properties = {};
      for (const property of node.properties || []) properties[property.name] = property.value.value;
      return {
        role: node.role && node.role.value,
        name: (node.name && node.name.value) || '',
        description: (node.description && node.description.value) || '',
        properties,
        ignored: Boolean(node.ignored),
        id: node.nodeId,
        parent: node.parentId,
      };
    });
  } finally {
    await session.detach();
  }
}

// What a test has in hand: the browser, the server and the page.
class Program {
  constructor(browser, server, page) {
    this.browser = browser;
    this.server = server;
    this.page = page;
    this.errors = [];
    page.on('pageerror', (error) => this.errors.push(error.message));
  }

  url(file) {
    return `http://127.0.0.1:${this.server.address().port}/${file}`;
  }

  view() {
    return this.page.locator('textarea');
  }

  text() {
    return this.page.evaluate(() => {
      const view = document.querySelector('textarea');
      return view ? view.value : null;
    });
  }

  // The text once it is no longer `previous`: the next tick's frame.
  async nextText(previous, timeout = 3000) {
    const text = await waitFor(async () => {
      const now = await this.text();
      return now !== previous && now !== null ? now : null;
    }, timeout, 20);
    if (text === null) throw new Error('no tick came');
    return text;
  }

  status() {
    return this.page.evaluate(() => {
      const status = document.getElementById('murkle-status');
      return status.hidden ? '' : status.textContent;
    });
  }

  // The open error boxes, oldest first: their captions and messages.
  boxes() {
    return this.page.evaluate(() => Array.from(document.querySelectorAll('dialog[open]'), (box) => ({
      caption: box.querySelector('.murkle-caption').textContent,
      message: box.querySelector('.murkle-box-message').textContent,
    })));
  }

  async windows() {
    return this.page.getByRole('region', { name: 'murkle' }).count();
  }

  async close() {
    await this.browser.close();
    await new Promise((resolve) => this.server.close(resolve));
  }
}

// Opens `file` (index.html, or the test build's page with a fault) in a fresh
// browser; `setup(context)` runs before the page is loaded.
async function open(file = 'index.html', setup, options = {}) {
  const server = await serve(PAGE_DIR);
  const browser = await launch();
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, ...options });
  if (setup) await setup(context);
  const page = await context.newPage();
  const program = new Program(browser, server, page);
  program.opened = performance.now();
  await page.goto(program.url(file));
  return program;
}

// The program's window, once it is shown.
async function openShowing(file, setup, options) {
  const program = await open(file, setup, options);
  await program.page.getByRole('region', { name: 'murkle' }).waitFor({ state: 'visible' });
  return program;
}

function faultsPage(fault) {
  return `murkle_faults.html?fault=${encodeURIComponent(fault)}`;
}

module.exports = {
  FRAMES, frameNumber, failureCases, behaviours, expected, serve, launch, waitFor, accessibilityTree, open,
  openShowing, faultsPage,
};
