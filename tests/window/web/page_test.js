// murkle's page in Chromium, seen from outside: what a user and a screen
// reader meet. Each test opens the page in a browser of its own; ctest runs
// one per process (CMakeLists.txt):  node page_test.js <Group.Name>
'use strict';

const assert = require('node:assert/strict');
const {
  FRAMES, frameNumber, failureCases, behaviours, expected, serve, launch, waitFor, accessibilityTree, open,
  openShowing, faultsPage,
} = require('./probe');

// name: { body, options }. Options: file (the page to open; index.html),
// clock (the page's timers on a fake clock the test runs), each (the body
// opens its pages itself, through each(file, check)), bare (the body gets
// only a browser and the server's address).
const tests = new Map();

// The test running now, which the table's rows are looked up by.
let running = null;

// What behaviours.json holds the running test to: the row it checks, `row`
// naming it where it checks several.
function expected_(row) {
  return expected(running, row);
}

function test(name, body, options = {}) {
  tests.set(name, { body, options });
}

// ---- the window, as behaviours.json says every desktop's is

test('MainWindow.HasTheCaptionSizeAndFrameOfAFixedWindow', async (program) => {
  const expected = expected_('MainWindow.HasTheCaptionSizeAndFrameOfAFixedWindow');
  const caption = expected.text('caption');
  const [width, height] = expected.size('client');
  const tree = await accessibilityTree(program.page);
  const region = tree.find((node) => node.role === 'region' && node.name === caption && !node.ignored);
  assert.ok(region, `a region named "${caption}"`);
  const within = (node) => {
    for (let at = node; at; at = tree.find((other) => other.id === at.parent)) if (at === region) return true;
    return false;
  };
  const buttons = tree.filter((node) => node.role === 'button' && !node.ignored && within(node));
  assert.deepEqual(buttons.map((button) => button.name), ['Minimise', 'Maximise', 'Close']);
  assert.equal(buttons[1].properties.disabled, true, 'the border is fixed: no maximising');
  assert.ok(!buttons[0].properties.disabled && !buttons[2].properties.disabled);
  const textbox = tree.find((node) => node.role === 'textbox' && !node.ignored && within(node));
  assert.ok(textbox, 'a text box in it');
  assert.equal(textbox.properties.multiline, true);
  assert.equal(textbox.properties.editable, 'plaintext');

  // The view fills the client area, with no bars beside it even where a
  // frame runs past its foot.
  await program.nextText('');
  const view = await program.view().evaluate((element) => {
    const box = element.getBoundingClientRect(), client = element.parentElement.getBoundingClientRect();
    return {
      tag: element.tagName, box: [box.x, box.y, box.width, box.height],
      client: [client.x, client.y, client.width, client.height],
      inner: [element.clientWidth, element.clientHeight], outer: [element.offsetWidth, element.offsetHeight],
      readOnly: element.readOnly, disabled: element.disabled, runsPast: element.scrollHeight > element.clientHeight,
    };
  });
  assert.ok(view.runsPast, 'the frame runs past the foot of the view');
  assert.equal(view.tag, 'TEXTAREA');
  assert.deepEqual(view.box, view.client);
  assert.deepEqual(view.box.slice(2), [width, height]);
  assert.deepEqual(view.inner, view.outer, 'no scroll bars');
  assert.ok(!view.readOnly && !view.disabled);
});

test('MainWindow.OpensCentredOnThePrimaryScreen', async (program) => {
  expected_('MainWindow.OpensCentredOnThePrimaryScreen');
  // A page's screen is its viewport.
  const centred = async (viewport) => {
    const box = await program.page.getByRole('region', { name: 'murkle' }).boundingBox();
    return Math.abs(box.x + box.width / 2 - viewport.width / 2) <= 1 &&
      Math.abs(box.y + box.height / 2 - viewport.height / 2) <= 1;
  };
  assert.ok(await centred(program.page.viewportSize()));
  // Until the user moves it, it is centred in whatever viewport the page has.
  await program.page.setViewportSize({ width: 800, height: 600 });
  assert.ok(await waitFor(() => centred({ width: 800, height: 600 })), 'centred in the new viewport');
});

test('MainWindow.KeepsTickingWhileMinimisedAndIsNotCentredAgain', async (program) => {
  const expected = expected_('MainWindow.KeepsTickingWhileMinimisedAndIsNotCentredAgain');
  const [left, top] = expected.size('moved');
  const [width, height] = expected.size('client');
  const region = program.page.getByRole('region', { name: 'murkle' });
  // Moved by the user: dragged by its caption bar.
  const from = await region.boundingBox();
  const grip = await program.page.locator('.murkle-caption').boundingBox();
  await program.page.mouse.move(grip.x + 4, grip.y + 4);
  await program.page.mouse.down();
  await program.page.mouse.move(grip.x + 4 + left - from.x, grip.y + 4 + top - from.y, { steps: 4 });
  await program.page.mouse.up();
  const moved = await region.boundingBox();
  assert.deepEqual([moved.x, moved.y], [left, top], 'where the user put it');

  await program.page.getByRole('button', { name: 'Minimise' }).click();
  assert.equal(await program.view().isVisible(), false, 'the client area is hidden');
  const down = await region.boundingBox();
  assert.deepEqual([down.x, down.y, down.width], [moved.x, moved.y, moved.width], 'the caption bar stays put');
  assert.ok(down.height < moved.height - height / 2, 'down to its caption bar');
  // The noise goes on unseen.
  const first = await program.nextText(await program.text());
  assert.equal(frameNumber(await program.nextText(first)), frameNumber(first) + 1, 'frames go on while minimised');

  await program.page.setViewportSize({ width: 800, height: 600 });
  await program.page.getByRole('button', { name: 'Restore' }).click();
  const restored = await region.boundingBox();
  assert.deepEqual([restored.x, restored.y], [left, top], 'not centred again');
  const view = await program.view().boundingBox();
  assert.deepEqual([view.width, view.height], [width, height]);
  assert.equal(await program.view().evaluate((element) => document.activeElement === element), true,
               'restored, the view has the focus again');
});

test('MainWindow.ShowsTheGeneratorsFramesInOrderEveryTick', async (program) => {
  const expected = expected_('MainWindow.ShowsTheGeneratorsFramesInOrderEveryTick');
  const frames = expected.number('frames');
  const [least, most] = expected.size('period');
  await program.page.getByRole('region', { name: 'murkle' }).waitFor();
  // The page's timers run on a clock the test runs (as in the typing test
  // below), and a watcher of the test's own, on that clock too, notes each
  // text the view shows and when: each tick is then seen at its moment,
  // however slowly the browser answers on a loaded machine.
  await program.page.clock.pauseAt(await program.page.evaluate(() => Date.now() + 10000));
  await program.page.evaluate(() => {
    const view = document.querySelector('textarea');
    let last = view.value;
    window.murkleTestSeen = [{ text: last, at: performance.now() }];
    setInterval(() => {
      if (view.value === last) return;
      last = view.value;
      window.murkleTestSeen.push({ text: last, at: performance.now() });
    }, 5);
  });
  await program.page.clock.runFor(frames * most);
  const seen = await program.page.evaluate(() => window.murkleTestSeen);
  // Empty until the first tick, unless that came before the clock stopped.
  const shown = seen.filter((entry) => entry.text !== '');
  assert.ok(shown.length >= frames, `${frames} frames in ${frames * most} ms: ${shown.length}`);
  const first = frameNumber(shown[0].text);
  assert.ok(first >= 1, 'a frame of the sequence');
  shown.forEach((entry, index) => {
    assert.equal(frameNumber(entry.text), first + index, 'frames of musl\'s unseeded rand(), in order');
  });
  // Each tick after the first seen, from the one before.
  for (let index = 2; index < shown.length; ++index) {
    const interval = shown[index].at - shown[index - 1].at;
    assert.ok(interval >= least && interval < most, `a tick ${interval} ms after the last, not in [${least}, ${most})`);
  }
  const text = shown[shown.length - 1].text;
  assert.equal(text.length, expected.number('lines') * (expected.number('columns') + 1), 'line feeds as they are');
  assert.deepEqual(program.errors, []);
}, { clock: true });

test('MainWindow.TypingEditsTheViewUntilTheNextTickSweepsItAway', async (program) => {
  const expected = expected_('MainWindow.TypingEditsTheViewUntilTheNextTickSweepsItAway');
  const typing = expected.text('typed');
  await program.page.getByRole('region', { name: 'murkle' }).waitFor();
  // The page's clock stands still from here: a tick comes only when the
  // test runs the clock on by one. It stops a while ahead of now, which a
  // loaded machine cannot have passed by then; a tick due before that
  // comes once, as the clock jumps there.
  await program.page.clock.pauseAt(await program.page.evaluate(() => Date.now() + 10000));
  const before = await program.text();
  await program.page.clock.runFor(expected.number('tick'));
  const text = await program.nextText(before);
  const frame = frameNumber(text);
  assert.ok(frame > 0, 'a frame of the sequence');
  await program.page.keyboard.type(typing);
  await program.page.keyboard.press('Enter');
  const typed = typing + '\n' + text;  // the caret starts at the top left
  assert.ok(await waitFor(async () => (await program.text()) === typed), 'typed over the frame');
  await program.page.clock.runFor(expected.number('tick'));
  assert.equal(await program.nextText(typed), FRAMES[frame], 'the next tick replaces everything');
}, { clock: true });

test('MainWindow.TheViewHasTheFocus', async (program) => {
  expected_('MainWindow.TheViewHasTheFocus');
  const focused = await waitFor(async () => {
    const tree = await accessibilityTree(program.page);
    return tree.find((node) => node.role === 'textbox' && !node.ignored && node.properties.focused);
  });
  assert.ok(focused, 'the text box has the focus at start');
  assert.equal(await program.view().evaluate((element) => document.activeElement === element), true);
});

test('MainWindow.PaintsOnlyAquaOnBlack', async (program) => {
  const expected = expected_('MainWindow.PaintsOnlyAquaOnBlack');
  const background = expected.colour('background'), foreground = expected.colour('text');
  const [width, height] = expected.size('client');
  const first = await program.nextText('');
  await program.nextText(first);  // the second frame, well painted
  const shot = await program.page.locator('.murkle-client').screenshot();
  const found = await program.page.evaluate(async ({ data, background, foreground }) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const bytes = context.getImageData(0, 0, image.width, image.height).data;
    let black = 0, aqua = 0;
    const offScale = [];
    for (let i = 0; i < bytes.length; i += 4) {
      const pixel = [bytes[i], bytes[i + 1], bytes[i + 2]];
      if (pixel.every((p, c) => p === background[c])) ++black;
      if (pixel.every((p, c) => Math.abs(p - foreground[c]) < 2)) ++aqua;
      // Between the two, as the smoothed edges of glyphs are: the channels
      // in the same proportion. Anything else is the caret.
      const offsets = pixel.map((p, c) => p - background[c]), spans = foreground.map((f, c) => f - background[c]);
      let onScale = true;
      for (let a = 0; a < 3; ++a) {
        if (spans[a] === 0 && Math.abs(offsets[a]) >= 2) onScale = false;
        for (let b = a + 1; b < 3; ++b) {
          if (spans[a] && spans[b] &&
              Math.abs(offsets[a] * spans[b] - offsets[b] * spans[a]) >= 2 * Math.max(Math.abs(spans[a]), Math.abs(spans[b]))) {
            onScale = false;
          }
        }
      }
      if (!onScale) offScale.push((i / 4) % image.width);
    }
    return { width: image.width, height: image.height, black, aqua, offScale };
  }, { data: shot.toString('base64'), background, foreground });
  assert.deepEqual([found.width, found.height], [width, height]);
  assert.ok(found.black > width * height / 2, `black: ${found.black}`);
  assert.ok(found.aqua > 0, 'aqua glyphs');
  if (found.offScale.length) {
    assert.ok(Math.max(...found.offScale) - Math.min(...found.offScale) <= expected.number('caret'),
              'off the black-aqua scale beyond a caret');
  }
});

test('MainWindow.SetsTheViewInAFixedPitchFaceShowingAtMostTwelveLines', async (program) => {
  const expected = expected_('MainWindow.SetsTheViewInAFixedPitchFaceShowingAtMostTwelveLines');
  const size = expected.number('size'), lines = expected.number('lines');
  const view = await program.view().evaluate((element) => {
    const style = getComputedStyle(element);
    return { family: style.fontFamily, size: style.fontSize, lineHeight: style.lineHeight,
             whiteSpace: style.whiteSpace, wrap: element.wrap, clientHeight: element.clientHeight };
  });
  // The faces asked for first, then what stands in for them on the page.
  const faces = expected.list('faces');
  assert.equal(view.family, [...faces, '"DejaVu Sans Mono"', 'monospace'].join(', '));
  assert.equal(view.size, `${size}px`);
  // Pinned: a face's own line height would show fewer lines.
  assert.equal(view.lineHeight, `${size}px`);
  assert.equal(Math.floor(view.clientHeight / parseFloat(view.lineHeight)), lines, `${lines} of the lines show`);
  assert.equal(view.whiteSpace, 'pre', 'no wrapping');
  assert.equal(view.wrap, 'off');
});

test('Display.TheViewsGlyphsAllHaveTheSameAdvance', async (program) => {
  const expected = expected_('Display.TheViewsGlyphsAllHaveTheSameAdvance');
  const text = await program.nextText('');
  const widths = await program.view().evaluate((element, glyphs) => {
    const context = document.createElement('canvas').getContext('2d');
    context.font = getComputedStyle(element).font;
    return { glyphs: Array.from(glyphs, (glyph) => context.measureText(glyph).width),
             lines: element.value.split('\n').filter(Boolean).map((line) => context.measureText(line).width) };
  }, '.:_ ;O%/\\?');
  assert.equal(widths.glyphs.length, expected.number('glyphs'));
  assert.equal(new Set(widths.glyphs).size, 1, `advances: ${widths.glyphs}`);
  assert.equal(text.split('\n').filter(Boolean).length, expected.number('lines'));
  for (const width of widths.lines) assert.equal(width, widths.glyphs[0] * expected.number('columns'));
});

test('Display.TheViewIsRescaledToTheDisplaysDensityButNotTheClientArea', async (program) => {
  const expected = expected_('Display.TheViewIsRescaledToTheDisplaysDensityButNotTheClientArea');
  const [width, height] = expected.size('client');
  // 144 pixels per inch: the page is the same size in CSS pixels, half as
  // many again in the screen's.
  const view = await program.view().evaluate((element) => {
    const box = element.getBoundingClientRect();
    return { ratio: devicePixelRatio, box: [box.width, box.height], size: getComputedStyle(element).fontSize };
  });
  assert.equal(view.ratio, 1.5);
  assert.deepEqual(view.box, [width, height], 'the client area is not rescaled');
  assert.equal(view.size, `${expected.number('size')}px`);
  await program.nextText('');
  const shot = await program.view().screenshot({ scale: 'device' });
  assert.deepEqual([shot.readUInt32BE(16), shot.readUInt32BE(20)], [width * 1.5, height * 1.5],
                   'drawn at the screen\'s density');
}, { density: 1.5 });

// A fontconfig file that shows the browser these font files alone, with the
// system's usual rules (aliases, substitutions); its folder is to be removed.
function fontsOnly(files) {
  const fs = require('fs');
  const os = require('os');
  const path = require('path');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'murkle-fonts-'));
  fs.mkdirSync(path.join(folder, 'fonts'));
  for (const file of files) fs.symlinkSync(file, path.join(folder, 'fonts', path.basename(file)));
  fs.writeFileSync(path.join(folder, 'fonts.conf'), '<?xml version="1.0"?>\n' +
    '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n' +
    `<fontconfig><dir>${folder}/fonts</dir><cachedir>${folder}/cache</cachedir>` +
    '<include ignore_missing="yes">/etc/fonts/conf.d</include></fontconfig>\n');
  return folder;
}

test('Display.WithoutTheDesignedFacesTheViewKeepsItsSizeAndLines', async ({ url }) => {
  const fs = require('fs');
  const path = require('path');
  const dejavu = '/usr/share/fonts/truetype/dejavu';
  const inconsolata = '/usr/share/fonts/truetype/inconsolata/Inconsolata.otf';
  const onlyDejaVu = fs.readdirSync(dejavu).map((file) => path.join(dejavu, file));
  // Neither the form's face (ＭＳ Ｐゴシック) nor a Japanese stand-in for
  // it: measured by its design, the form keeps its proportions, and the view
  // 19 pixels and 12 lines. The glyphs a line shows whole are the face's
  // own: 320 pixels over 19 times its advance per em (DejaVu Sans Mono
  // 1233/2048, Inconsolata 500/1000), 32 at most.
  const cases = [
    { name: 'only DejaVu', files: onlyDejaVu, glyphs: 27 },
    { name: 'Inconsolata and DejaVu', files: [...onlyDejaVu, inconsolata], glyphs: 32 },
  ];
  for (const { name, files, glyphs } of cases) {
    const folder = fontsOnly(files);
    const browser = await launch({ env: { ...process.env, FONTCONFIG_FILE: path.join(folder, 'fonts.conf') } });
    try {
      const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
      await page.goto(url('index.html'));
      await page.getByRole('region', { name: 'murkle' }).waitFor();
      const view = await page.locator('textarea').evaluate((element) => {
        const style = getComputedStyle(element);
        const context = document.createElement('canvas').getContext('2d');
        context.font = style.font;
        return { size: style.fontSize, lineHeight: parseFloat(style.lineHeight), width: element.clientWidth,
                 height: element.clientHeight, advance: context.measureText('O').width };
      });
      assert.equal(view.size, '19px', `${name}: the view's type`);
      assert.deepEqual([view.width, view.height], [320, 240], `${name}: the client area`);
      assert.equal(Math.floor(view.height / view.lineHeight), 12, `${name}: whole lines`);
      assert.equal(Math.min(32, Math.floor(view.width / view.advance)), glyphs,
                   `${name}: glyphs of a line shown whole`);
    } finally {
      await browser.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  }
}, { bare: true });

test('MainWindow.TheCloseButtonEndsTheProgramWithZero', async (program) => {
  // Also the row of closing the window from outside: a page's window has
  // only its close button.
  expected_('MainWindow.ClosingEndsTheProgramWithZero');
  const status = expected_('MainWindow.TheCloseButtonEndsTheProgramWithZero').number('status');
  await program.nextText(await program.text());
  await program.page.getByRole('button', { name: 'Close' }).click();
  const said = await waitFor(() => program.status());
  assert.match(said, new RegExp(`ended.*exit status ${status}\\b`));
  assert.equal(await program.windows(), 0, 'the window is gone');
  const tree = await accessibilityTree(program.page);
  assert.ok(tree.some((node) => !node.ignored && node.name.includes(`exit status ${status}`)),
            'a screen reader reads it too');
  assert.deepEqual(program.errors, []);
});

// ---- a page that cannot run the program

test('Page.WithoutJavaScriptSaysItNeedsIt', async ({ browser, url }) => {
  const context = await browser.newContext({ javaScriptEnabled: false });
  const page = await context.newPage();
  await page.goto(url('index.html'));
  assert.match(await page.locator('body').innerText(), /needs JavaScript/);
}, { bare: true });

test('Page.WithoutWebAssemblyOrItsFileSaysWhy', async ({ browser, url }) => {
  // No WebAssembly at all.
  let context = await browser.newContext();
  await context.addInitScript(() => {
    delete window.WebAssembly;
  });
  let page = await context.newPage();
  await page.goto(url('index.html'));
  let said = await waitFor(() => page.locator('#murkle-status').textContent());
  assert.match(said, /needs WebAssembly/);
  assert.equal(await page.getByRole('alert').count(), 1, 'said as an alert');
  await context.close();
  // The .wasm missing, and one that is not WebAssembly; the style sheet
  // missing, and sent as what it is not (which the browser does not apply).
  const answers = [
    { file: 'murkle.wasm', status: 404, body: '' },
    { file: 'murkle.wasm', status: 200, body: 'not a program', contentType: 'application/wasm' },
    { file: 'murkle-page.css', status: 404, body: '' },
    { file: 'murkle-page.css', status: 200, body: ':root { --murkle-page: 1; }',
      contentType: 'application/octet-stream' },
  ];
  for (const { file, ...answer } of answers) {
    context = await browser.newContext();
    await context.route(`**/${file}`, (route) => route.fulfill(answer));
    page = await context.newPage();
    await page.goto(url('index.html'));
    said = await waitFor(() => page.locator('#murkle-status').textContent());
    assert.match(said, new RegExp(`could not be started.*${file.replace('.', '\\.')}`),
                 `${file} ${answer.status}: ${said}`);
    assert.equal(await page.getByRole('region', { name: 'murkle' }).count(), 0);
    await context.close();
  }
}, { bare: true });

// ---- the page where a site serves it

// The policy README.txt tells a site to allow, as the zip's README says it.
function readmePolicy() {
  const fs = require('fs');
  const path = require('path');
  const readme = fs.readFileSync(path.join(process.env.MURKLE_PAGE_DIR, 'release-files', 'README.txt'), 'utf8');
  const line = readme.split('\n').find((text) => /^\s*Content-Security-Policy: /.test(text));
  assert.ok(line, 'README.txt gives the policy a site must allow');
  return line.replace(/^\s*Content-Security-Policy: /, '').trim();
}

// A page in a browser of the test's, served with `headers`; `refused` gathers
// what the page's Content-Security-Policy refused.
async function servedWith(browser, headers, file = 'index.html') {
  const server = await serve(process.env.MURKLE_PAGE_DIR, headers);
  const context = await browser.newContext();
  await context.addInitScript(() => {
    window.murkleRefused = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.murkleRefused.push(`${event.effectiveDirective} ${event.blockedURI}`);
    });
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/${file}`);
  return {
    page, errors,
    refused: () => page.evaluate(() => window.murkleRefused),
    close: async () => {
      await context.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

test('Page.AStrictContentSecurityPolicyServesIt', async ({ browser }) => {
  // The strictest a site may be, as README.txt gives it, and what such
  // sites commonly send: no inline code, no eval.
  for (const policy of [readmePolicy(), "script-src 'self' 'wasm-unsafe-eval'; style-src 'self'"]) {
    const served = await servedWith(browser, { 'Content-Security-Policy': policy });
    try {
      const { page } = served;
      await page.getByRole('region', { name: 'murkle' }).waitFor({ timeout: 5000 });
      const view = page.locator('textarea');
      const first = await waitFor(() => view.inputValue(), 3000);
      assert.ok(frameNumber(first) >= 1, `${policy}: the frames come`);
      const box = await view.boundingBox();
      assert.deepEqual([box.width, box.height], [320, 240], `${policy}: laid out by its style sheet`);
      await page.getByRole('button', { name: 'Close' }).click();
      assert.match(await waitFor(() => page.locator('#murkle-status').textContent()), /exit status 0/);
      assert.deepEqual(await served.refused(), [], `${policy}: nothing refused`);
      assert.deepEqual(served.errors, []);
    } finally {
      await served.close();
    }
  }
}, { bare: true });

test('Page.APolicyThatRefusesWhatItNeedsIsNamed', async ({ browser }) => {
  // policy: what the page says then.
  const cases = new Map([
    ["script-src 'self'", /could not be started.*WebAssembly.*'wasm-unsafe-eval'/],
    ["script-src 'self' 'wasm-unsafe-eval'; style-src 'none'",
      /could not be started.*murkle-page\.css.*style-src 'self'/],
    ["script-src 'self' 'wasm-unsafe-eval'; connect-src 'none'", /could not be started.*murkle\.wasm.*connect-src/],
    ["script-src 'none'", /did not start.*murkle-loader\.js.*did not run.*script-src 'self' 'wasm-unsafe-eval'/],
  ]);
  for (const [policy, says] of cases) {
    const served = await servedWith(browser, { 'Content-Security-Policy': policy });
    try {
      const said = await waitFor(async () => {
        const text = await served.page.locator('body').innerText();
        return says.test(text) ? text : null;
      }, 5000);
      assert.ok(said, `${policy}: ${await served.page.locator('body').innerText()}`);
      assert.equal(await served.page.getByRole('region', { name: 'murkle' }).count(), 0);
    } finally {
      await served.close();
    }
  }
}, { bare: true });

test('Page.OpenedAsAFileSaysHowToServeIt', async ({ browser }) => {
  const path = require('path');
  const page = await browser.newPage();
  await page.goto('file://' + path.join(process.env.MURKLE_PAGE_DIR, 'index.html'));
  const said = await waitFor(() => page.locator('#murkle-status').textContent());
  assert.match(said, /over HTTP/);
  assert.match(said, /python3 -m http\.server --bind 127\.0\.0\.1 8000.*http:\/\/127\.0\.0\.1:8000\//);
  assert.equal(await page.getByRole('alert').count(), 1, 'said as an alert');
}, { bare: true });

test('Page.InAnotherSitesFrameItTakesTheFocusOnlyWhenClicked', async ({ browser, url }) => {
  // The host on one origin, murkle on another (another port), both served
  // (a page Playwright makes up counts as public, and may not frame a local one).
  const fs = require('fs');
  const path = require('path');
  const folder = fs.mkdtempSync(path.join(require('os').tmpdir(), 'murkle-host-'));
  const host = await serve(folder);
  // What the framed page does as it starts, unasked: gives its view the
  // focus, or opens an error box (a failing tick).
  const cases = [
    { file: 'index.html', box: false },
    { file: faultsPage('text-once'), box: true },
  ];
  try {
    for (const { file, box } of cases) {
      fs.writeFileSync(path.join(folder, 'host.html'), '<!DOCTYPE html><meta charset="utf-8">' +
                       `<input id="typed" autofocus><iframe src="${url(file)}" width="600" height="400"></iframe>`);
      const page = await browser.newPage();
      await page.goto(`http://127.0.0.1:${host.address().port}/host.html`);
      const frame = page.frameLocator('iframe');
      await frame.getByRole('region', { name: 'murkle' }).waitFor();
      // Past its start and a tick or two, or its box.
      await frame.locator('textarea').evaluate((view, box) => new Promise((resolve) => {
        const seen = view.value;
        const wait = () => (box ? document.querySelector('dialog[open]') : view.value && view.value !== seen)
          ? resolve() : setTimeout(wait, 20);
        wait();
      }), box);
      await page.keyboard.type('host');
      assert.equal(await page.locator('#typed').inputValue(), 'host', `${file}: the host page keeps its typing`);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'typed');

      if (!box) {
        // Clicked (its caption), the frame is the user's: the view has the focus.
        await frame.locator('.murkle-caption').click();
        assert.ok(await waitFor(() => frame.locator('textarea').evaluate((view) => document.activeElement === view)),
                  'the view has the focus once the frame is clicked');
      } else {
        // The box keeps the window out of reach meanwhile, as a modal box does.
        await frame.locator('button.murkle-close').click({ force: true });
        await page.waitForTimeout(300);
        assert.equal(await frame.getByRole('region', { name: 'murkle' }).count(), 1, 'the window is not closed');
        // Clicked, the box is modal, its OK has the focus, and Enter answers it.
        await frame.locator('dialog[open] .murkle-box-message').click();
        assert.ok(await waitFor(() => frame.locator('dialog[open]').evaluate((dialog) =>
          dialog.matches(':modal') && document.activeElement === dialog.querySelector('button'))), 'modal, OK focused');
        await page.keyboard.press('Enter');
        assert.ok(await waitFor(async () => (await frame.locator('dialog[open]').count()) === 0), 'answered');
      }
      await page.keyboard.type('x');
      assert.equal(await page.locator('#typed').inputValue(), 'host', `${file}: the typing goes to the frame now`);
      await page.close();
    }
  } finally {
    await new Promise((resolve) => host.close(resolve));
    fs.rmSync(folder, { recursive: true, force: true });
  }
}, { bare: true });

test('Page.AWindowDraggedOrLeftOutsideKeepsItsCaptionInReach', async (program) => {
  const { page } = program;
  const region = page.getByRole('region', { name: 'murkle' });
  // A point of the caption (not its buttons) the user can press, at least
  // 48 pixels of it across, and the whole caption bar down, or null.
  const grip = () => page.evaluate(() => {
    const caption = document.querySelector('.murkle-caption').getBoundingClientRect();
    const bar = document.querySelector('.murkle-caption-bar').getBoundingClientRect();
    const left = Math.max(caption.left, 0), right = Math.min(caption.right, innerWidth);
    if (right - left < 48 || bar.top < 0 || bar.bottom > innerHeight) return null;
    const x = (left + right) / 2, y = (bar.top + bar.bottom) / 2;
    return document.elementFromPoint(x, y).closest('.murkle-caption') ? { x, y } : null;
  });
  const drag = async (from, to) => {
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 4 });
    await page.mouse.up();
  };
  // Centred, as it opens, in a viewport smaller than itself.
  await page.setViewportSize({ width: 200, height: 120 });
  assert.ok(await waitFor(grip), 'centred, in reach in 200x120');
  await page.setViewportSize({ width: 1024, height: 768 });
  // Let go far outside the page, each way.
  for (const to of [{ x: 5000, y: 5000 }, { x: -5000, y: -5000 }, { x: 5000, y: -5000 }, { x: -5000, y: 5000 }]) {
    const at = await grip();
    assert.ok(at, 'in reach before');
    await drag(at, to);
    const left = await grip();
    assert.ok(left, `dragged to ${to.x},${to.y}: part of the caption in reach`);
    // And it can be dragged back by it.
    await drag(left, { x: 300, y: 200 });
    const back = await region.boundingBox();
    assert.ok(back.x > 0 && back.y > 0 && back.x + back.width < 1024 && back.y + back.height < 768,
              `dragged back whole from ${to.x},${to.y}`);
  }
  // Put near the bottom right corner, then the browser's window shrinks.
  const at = await grip();
  await drag(at, { x: at.x + 1024 - 200, y: 768 - 40 });
  for (const viewport of [{ width: 500, height: 300 }, { width: 200, height: 120 }]) {
    await page.setViewportSize(viewport);
    assert.ok(await waitFor(grip), `in reach in ${viewport.width}x${viewport.height}`);
  }
});

test('Page.AfterTheProgramEndsThePageOffersToStartItAgain', async (program) => {
  await program.nextText(await program.text());
  await program.page.getByRole('button', { name: 'Close' }).click();
  const again = program.page.getByRole('button', { name: 'Start murkle again' });
  await again.waitFor();
  assert.match(await program.status(), /ended.*exit status 0\b/);
  // The window and its focus are gone: the way on has it, for the keyboard.
  assert.equal(await again.evaluate((button) => document.activeElement === button), true);
  await program.page.keyboard.press('Enter');
  await program.page.getByRole('region', { name: 'murkle' }).waitFor();
  // A fresh run: the generator's frames from the first.
  assert.equal(frameNumber(await program.nextText('')), 1);
  assert.equal(await program.status(), '');
});

test('Page.TheViewIsNamedAndShowsItsFocusAsTheButtonsDo', async (program) => {
  const { page } = program;
  const tree = await accessibilityTree(page);
  const textbox = tree.find((node) => node.role === 'textbox' && !node.ignored);
  assert.equal(textbox.name, 'murkle', 'named by its window\'s caption');
  const outline = (locator) => locator.evaluate((element) => {
    const style = getComputedStyle(element);
    return `${style.outlineStyle} ${style.outlineWidth}`;
  });
  // A caption button reached by the keyboard shows its focus so.
  await page.keyboard.press('Shift+Tab');
  const close = page.getByRole('button', { name: 'Close' });
  assert.equal(await close.evaluate((button) => document.activeElement === button), true);
  const shown = await outline(close);
  assert.notEqual(shown.split(' ')[0], 'none');
  assert.match(await outline(program.view()), /^none /, 'the view without the focus: none');
  await page.keyboard.press('Tab');
  assert.equal(await program.view().evaluate((view) => document.activeElement === view), true);
  assert.equal(await outline(program.view()), shown, 'the view with the focus: as the button');
  // Seen: its edge all in the text's colour, which stands out from its background.
  const colours = await program.view().evaluate((view) => {
    const style = getComputedStyle(view);
    return [style.outlineColor, style.color];
  });
  assert.equal(colours[0], colours[1]);
  const shot = await program.view().screenshot();
  const edge = await page.evaluate(async (data) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const context = Object.assign(document.createElement('canvas'), { width: image.width, height: image.height })
      .getContext('2d');
    context.drawImage(image, 0, 0);
    const { width, height } = image;
    const pixels = context.getImageData(0, 0, width, height).data;
    const at = (x, y) => Array.from(pixels.slice((y * width + x) * 4, (y * width + x) * 4 + 3)).join(',');
    const seen = new Set();
    for (let x = 0; x < width; ++x) seen.add(at(x, 0)).add(at(x, height - 1));
    for (let y = 0; y < height; ++y) seen.add(at(0, y)).add(at(width - 1, y));
    return [...seen];
  }, shot.toString('base64'));
  assert.deepEqual(edge, [colours[1].replace(/^rgb\(|\)$/g, '').replace(/ /g, '')], 'the edge in the text colour');
});

// ---- the release

test('Release.TheZipUnpackedAndServedIsThePage', async ({ browser }) => {
  const fs = require('fs');
  const os = require('os');
  const path = require('path');
  const { execFileSync } = require('child_process');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'murkle-web-zip-'));
  try {
    execFileSync('unzip', ['-q', process.env.MURKLE_ZIP, '-d', folder]);
    assert.deepEqual(fs.readdirSync(folder).sort(),
                     ['LICENSE', 'README.txt', 'index.html', 'murkle-loader.js', 'murkle-page.css', 'murkle.js',
                      'murkle.wasm']);
    assert.match(fs.readFileSync(path.join(folder, 'README.txt'), 'utf8'), /python3 -m http\.server/);
    const server = await serve(folder);
    try {
      const page = await browser.newPage();
      await page.goto(`http://127.0.0.1:${server.address().port}/`);
      await page.getByRole('region', { name: 'murkle' }).waitFor();
      const first = await waitFor(() => page.locator('textarea').inputValue(), 3000);
      // Which frame it has reached by now is the machine's; the frames' order
      // is MainWindow.ShowsTheGeneratorsFramesInOrderEveryTick's to check.
      assert.ok(frameNumber(first) >= 1, 'a frame of musl\'s unseeded rand()');
      await page.getByRole('button', { name: 'Close' }).click();
      assert.match(await waitFor(() => page.locator('#murkle-status').textContent()), /exit status 0/);
    } finally {
      await new Promise((resolve) => server.close(resolve));
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}, { bare: true });

// ---- failures, from the tables every desktop reads

async function expectOneBox(program, message, expected) {
  const tree = await waitFor(async () => {
    const nodes = await accessibilityTree(program.page);
    return nodes.some((node) => node.role === 'alertdialog' && !node.ignored) ? nodes : null;
  });
  assert.ok(tree, 'no error box');
  const boxes = tree.filter((node) => node.role === 'alertdialog' && !node.ignored);
  assert.equal(boxes.length, 1, 'one box');
  const [box] = boxes;
  assert.equal(box.name, expected.text('title'), 'captioned with the application\'s title');
  assert.equal(box.description, message);
  assert.equal(box.properties.modal, true);
  const buttons = tree.filter((node) => node.role === 'button' && !node.ignored);
  assert.deepEqual(buttons.map((button) => button.name), expected.list('buttons'), 'the rest of the page inert');
  // The error icon is a red disc: a quarter of its pixels and more are red,
  // where a warning's amber or an information's blue would have none.
  const shot = await program.page.locator('dialog[open] .murkle-box-icon').last().screenshot();
  const { red, all } = await program.page.evaluate(async (data) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const bytes = context.getImageData(0, 0, image.width, image.height).data;
    let count = 0;
    for (let i = 0; i < bytes.length; i += 4) if (bytes[i] > 0xc0 && bytes[i + 1] < 0x60 && bytes[i + 2] < 0x60) ++count;
    return { red: count, all: bytes.length / 4 };
  }, shot.toString('base64'));
  assert.ok(all > 0 && red * 4 >= all, `the error icon: ${red} of its ${all} pixels are red`);
  return box;
}

test('Failure.AFailureAtTheEntryShowsOneBoxAndNoWindow', async (_, each) => {
  const expected = expected_('Failure.AFailureAtTheEntryShowsOneBoxAndNoWindow');
  for (const { fault, message } of failureCases('entry')) {
    await each(faultsPage(fault), async (program) => {
      await expectOneBox(program, message, expected);
      assert.equal(await program.windows(), 0, `${fault}: the main window is never shown`);
      assert.equal(await program.status(), '', `${fault}: still running`);
      await program.page.getByRole('button', { name: 'OK' }).click();
      assert.match(await waitFor(() => program.status()), new RegExp(`exit status ${expected.number('status')}\\b`));
      assert.deepEqual(await program.boxes(), []);
    });
  }
}, { each: true });

test('Failure.AFailureInATickKeepsTheTextAndTheNoiseGoesOnUnderTheBox', async (_, each) => {
  const expected = expected_('Failure.AFailureInATickKeepsTheTextAndTheNoiseGoesOnUnderTheBox');
  for (const { fault, next, message } of failureCases('tick')) {
    await each(faultsPage(fault), async (program) => {
      await program.page.getByRole('region', { name: 'murkle' }).waitFor();
      // Read in the page as the box opens, well before the next tick.
      const atBox = await program.page.waitForFunction(() => {
        const view = document.querySelector('textarea');
        return document.querySelector('dialog[open]') && view ? view.value : null;
      }, null, { timeout: 4 * expected.number('tick') + 2000 });
      assert.equal(await atBox.jsonValue(), FRAMES[0], `${fault}: the view keeps its text`);
      await expectOneBox(program, message, expected);
      // The next good frame, or a later one where the machine was slow to look.
      assert.ok(await waitFor(async () => frameNumber(await program.text()) >= next, 4 * expected.number('tick') + 5000),
                `${fault}: the noise goes on under the open box`);

      // While the box is open the window cannot be closed: not by the mouse,
      // which meets the box's backdrop, nor by a click the page makes itself.
      const close = program.page.locator('button.murkle-close');
      const at = await close.boundingBox();
      await program.page.mouse.click(at.x + at.width / 2, at.y + at.height / 2);
      await close.evaluate((button) => button.click());
      await program.page.waitForTimeout(expected.number('tick') * 1.5);
      assert.equal(await program.status(), '', `${fault}: still running`);
      assert.equal(await program.windows(), 1);

      // Escape is OK.
      await program.page.keyboard.press('Escape');
      assert.ok(await waitFor(async () => (await program.boxes()).length === 0), `${fault}: Escape dismisses`);
      const shown = frameNumber(await program.text());
      assert.ok(shown > next, `${fault}: ticks went on while the box was open`);
      assert.equal(frameNumber(await program.nextText(FRAMES[shown - 1])), shown + 1);
      assert.deepEqual(await program.boxes(), [], `${fault}: one failure, one box`);
      await program.page.getByRole('button', { name: 'Close' }).click();
      assert.match(await waitFor(() => program.status()), new RegExp(`exit status ${expected.number('status')}\\b`));
    });
  }
}, { each: true });

test('Failure.ARecurringFailureStacksBoxesThatCloseNewestFirst', async (program) => {
  const expected = expected_('Failure.ARecurringFailureStacksBoxesThatCloseNewestFirst');
  const like = failureCases('tick').find((row) => row.fault === expected.text('like'));
  const least = expected.number('boxes');
  const [tick] = expected.size('period');
  // A box a tick, from the second on: the n-th box cannot be open before
  // n + 1 ticks have passed since the page was opened.
  let early = null;
  assert.ok(await waitFor(async () => {
    const open = (await program.boxes()).length;
    const since = performance.now() - program.opened;
    if (open && (open + 1) * tick > since && !early) early = `${open} boxes open ${Math.round(since)} ms after the start`;
    return open >= least;
  }, 10000), `${least} boxes`);
  assert.equal(early, null, 'no more than a box a tick');
  for (const box of await program.boxes()) assert.equal(box.message, like.message);
  // Dismissed newest first, as fast as they come, down to none: each
  // Escape goes to the newest, the one on top.
  let dismissed = 0;
  for (let i = 0; i < 200; ++i) {
    const open = await program.boxes();
    if (!open.length) break;
    const newest = await program.page.evaluate(() => {
      const boxes = document.querySelectorAll('dialog[open]');
      const last = boxes[boxes.length - 1], box = last.getBoundingClientRect();
      return last.contains(document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2));
    });
    assert.ok(newest, 'the newest box is on top');
    await program.page.keyboard.press('Escape');
    await waitFor(async () => (await program.boxes()).length !== open.length, 1000, 10);
    ++dismissed;
  }
  assert.deepEqual(await program.boxes(), []);
  assert.ok(dismissed >= least);
  assert.equal(await program.status(), '', 'still running');
}, { file: faultsPage('text-always') });

test('Failure.BoxesStackOnlyUpToABoundAndTheProgramLivesOn', async (program) => {
  const expected = expected_('Failure.BoxesStackOnlyUpToABoundAndTheProgramLivesOn');
  const bound = expected.number('bound');
  // The page's clock runs fast here: the ticks come in a moment.
  await program.page.getByRole('region', { name: 'murkle' }).waitFor();
  for (let tick = 0; tick < bound + 4; ++tick) {
    await program.page.clock.runFor(500);
    await program.page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  }
  assert.ok(await waitFor(async () => (await program.boxes()).length === bound), 'up to the bound');
  await program.page.clock.runFor(2000);
  assert.equal((await program.boxes()).length, bound, 'and no more');
  await program.page.keyboard.press('Escape');
  assert.ok(await waitFor(async () => (await program.boxes()).length === bound - 1, 15000),
            `one Escape, one box fewer: ${(await program.boxes()).length} of ${bound} open`);
  await program.page.clock.runFor(500);
  assert.ok(await waitFor(async () => (await program.boxes()).length === bound), 'the next failure is shown again');
  assert.equal(await program.status(), '', 'still running');
  assert.deepEqual(program.errors, []);
}, { file: faultsPage('text-always'), clock: true });

test('Failure.ABoxAnswersItsKeysOneBoxAtATimeWhateverIsClicked', async (program) => {
  const { page } = program;
  // Four boxes, opened by ticks alone, with no gesture of the user's (the
  // page's clock stopped: no tick comes but those the test runs). It stops
  // a while ahead, which a slow answer on a loaded machine cannot pass.
  await page.getByRole('region', { name: 'murkle' }).waitFor();
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 10000));
  for (let tick = 0; tick < 8 && (await program.boxes()).length < 4; ++tick) {
    const before = (await program.boxes()).length;
    await page.clock.runFor(500);
    await waitFor(async () => (await program.boxes()).length > before, 1000);
  }
  assert.ok(await waitFor(async () => (await program.boxes()).length === 4), 'four boxes');
  const okHasTheFocus = () => page.evaluate(() => {
    const boxes = document.querySelectorAll('dialog[open]');
    return document.activeElement === boxes[boxes.length - 1].querySelector('button');
  });
  assert.equal(await okHasTheFocus(), true, 'the newest box\'s OK has the focus');
  // Each: somewhere clicked, then a key that answers one box, the newest.
  const clicks = [
    ['outside the boxes', async () => page.mouse.click(4, 4)],
    ['on the newest box\'s message', async () => {
      const message = page.locator('dialog[open] .murkle-box-message').last();
      await message.click();
    }],
    ['on its caption', async () => page.locator('dialog[open] .murkle-caption').last().click()],
  ];
  const keys = ['Enter', 'Space', 'Escape'];
  for (let i = 0; i < keys.length; ++i) {
    const [where, click] = clicks[i];
    const before = await page.evaluate(() => document.querySelectorAll('dialog[open]').length);
    await click();
    assert.equal(await okHasTheFocus(), true, `clicked ${where}: OK keeps the focus`);
    await page.keyboard.press(keys[i]);
    await waitFor(async () => (await program.boxes()).length !== before, 1000, 10);
    // Time for any other box to close as well, if it would.
    await page.waitForTimeout(200);
    assert.equal((await program.boxes()).length, before - 1, `clicked ${where}, ${keys[i]} closes one box`);
    assert.equal(await okHasTheFocus(), true, 'the next box\'s OK has the focus');
  }
  await page.keyboard.press('Escape');
  assert.ok(await waitFor(async () => (await program.boxes()).length === 0));
  assert.equal(await program.status(), '', 'still running');
  assert.deepEqual(program.errors, []);
}, { file: faultsPage('text-always'), clock: true });

test('Failure.OneEscapeClosesOneBoxOfThoseOpenedWithoutAGesture', async ({ browser, url }) => {
  // Chromium closes at one request every modal dialog opened while the page
  // has had no user's gesture. Playwright's evaluations count as gestures,
  // so the page is watched through its console alone until the key.
  const context = await browser.newContext();
  await context.addInitScript(() => {
    const showModal = HTMLDialogElement.prototype.showModal;
    HTMLDialogElement.prototype.showModal = function () {
      console.log('murkle-test: opened');
      return showModal.call(this);
    };
    document.addEventListener('close', () => console.log('murkle-test: closed'), true);
  });
  const page = await context.newPage();
  const seen = { opened: 0, closed: 0 };
  let changed = () => {};
  page.on('console', (message) => {
    const [, what] = /^murkle-test: (opened|closed)$/.exec(message.text()) || [];
    if (what) ++seen[what];
    changed();
  });
  const until = (condition) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`timed out: ${JSON.stringify(seen)}`)), 10000);
    changed = () => {
      if (!condition()) return;
      clearTimeout(timer);
      changed = () => {};
      resolve();
    };
    changed();
  });
  await page.goto(url(faultsPage('text-always')));
  await until(() => seen.opened >= 3);
  for (let escapes = 1; escapes <= 2; ++escapes) {
    await page.keyboard.press('Escape');
    await until(() => seen.closed >= escapes);
    // Time for any other box to close as well, if it would.
    await new Promise((resolve) => setTimeout(resolve, 250));
    assert.equal(seen.closed, escapes, `${escapes} Escape, ${escapes} box closed`);
  }
  await context.close();
}, { bare: true });

test('Failure.AViewDestroyedUnderItsFormIsMadeAgainOnTheNextTick', async (program) => {
  const expected = expected_('Failure.AViewDestroyedUnderItsFormIsMadeAgainOnTheNextTick');
  // The test build removes the view just before the second tick; that tick
  // makes it again and shows its frame.
  assert.ok(await waitFor(async () => (await program.text()) === FRAMES[1]), 'the view is back with frame 2');
  assert.ok(await waitFor(async () => (await program.text()) === FRAMES[2]), 'the noise goes on');
  const box = await program.view().boundingBox();
  assert.deepEqual([box.width, box.height], expected.size('client'), 'made from its stored properties');
  assert.deepEqual(await program.boxes(), [], 'no failure to report');
  await program.page.getByRole('button', { name: 'Close' }).click();
  assert.match(await waitFor(() => program.status()), new RegExp(`exit status ${expected.number('status')}\\b`));
}, { file: faultsPage('view-lost') });

// ---- the table itself

test('Behaviours.EveryRowIsCheckedOnThisDesktop', async () => {
  // A row the web is to check and no test here does fails, so a behaviour
  // added to the table cannot be passed over here in silence.
  const unchecked = [];
  for (const row of behaviours()) {
    if (row.test && !tests.has(row.test)) {
      unchecked.push(`behaviours.json says web checks ${row.name}${row.test === row.name ? '' : ' by ' + row.test}, ` +
                     'and no test here does');
    }
  }
  assert.deepEqual(unchecked, []);
}, { bare: true });

// ---- running one

async function run(name) {
  const known = tests.get(name);
  if (!known) throw new Error(`no test ${name}`);
  running = name;
  const { body, options } = known;
  if (options.bare) {
    const server = await serve(process.env.MURKLE_PAGE_DIR);
    const browser = await launch();
    try {
      await body({ browser, url: (file) => `http://127.0.0.1:${server.address().port}/${file}` });
    } finally {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    }
    return;
  }
  const session = async (file, check, clock) => {
    const context = { deviceScaleFactor: options.density || 1 };
    const program = await (clock ? open(file, (made) => made.clock.install(), context)
      : openShowingOrNot(file, context));
    try {
      await check(program);
    } finally {
      await program.close();
    }
  };
  if (options.each) return body(null, (file, check) => session(file, check, false));
  return session(options.file || 'index.html', body, options.clock);
}

// The shipped page opens its window; a test build that fails at the entry does not.
function openShowingOrNot(file, context) {
  return file === 'index.html' ? openShowing(file, undefined, context) : open(file, undefined, context);
}

const name = process.argv[2];
const done = name === '--list' ? Promise.resolve([...tests.keys()].forEach((known) => console.log(known)))
  : run(name);
done.then(() => process.exit(0), (failure) => {
  console.error(failure && failure.stack ? failure.stack : failure);
  process.exit(1);
});
