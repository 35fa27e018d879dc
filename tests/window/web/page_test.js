// murkle's page in Chromium, seen from outside: what a user and a screen
// reader meet. Each test opens the page in a browser of its own; ctest runs
// one per process (CMakeLists.txt):  node page_test.js <Group.Name>
'use strict';

const assert = require('node:assert/strict');
const {
  FRAMES, frameNumber, failureCases, behaviours, expected, serve, launch, waitFor, expectPeriod, accessibilityTree, open,
  openShowing, faultsPage,
} = require('./probe');

// name: { body, options }. Options: file (the page to open; index.html),
// clock (the page's timers on a fake clock the test runs), each (the body
// opens its pages itself, through each(file, check)), bare (the body gets
// only a browser and the server's address).
const tests = new Map();

// What behaviours.tsv holds this desktop's test `test` to under `row`.
function expected_(row, test = row) {
  return expected(test, row);
}

function test(name, body, options = {}) {
  tests.set(name, { body, options });
}

// ---- the window, as behaviours.tsv says every desktop's is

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
  // Empty until the first tick, unless that has come already; on a loaded
  // machine a view found full may already show the second frame.
  let shown = await program.readView();
  let first = 1;
  if (!shown.text) shown = await program.nextChange(shown);
  else if (frameNumber(shown.text) === 2) first = 2;
  assert.equal(frameNumber(shown.text), first, 'frames of musl\'s unseeded rand(), in order');
  // Each tick after the first, as it changes the view.
  const ticks = [];
  for (let frame = first + 1; frame < first + frames; ++frame) {
    shown = await program.nextChange(shown);
    assert.equal(frameNumber(shown.text), frame, 'frames of musl\'s unseeded rand(), in order');
    ticks.push(shown);
  }
  expectPeriod(ticks, expected.size('period'));
  assert.equal(shown.text.length, expected.number('lines') * (expected.number('columns') + 1), 'line feeds as they are');
  assert.deepEqual(program.errors, []);
});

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

test('MainWindow.TheCloseButtonEndsTheProgramWithZero', async (program) => {
  // Also the row of closing the window from outside: a page's window has
  // only its close button.
  expected_('MainWindow.ClosingEndsTheProgramWithZero', 'MainWindow.TheCloseButtonEndsTheProgramWithZero');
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
  // The .wasm missing, and one that is not WebAssembly.
  const answers = [{ status: 404, body: '' }, { status: 200, body: 'not a program', contentType: 'application/wasm' }];
  for (const answer of answers) {
    context = await browser.newContext();
    await context.route('**/murkle.wasm', (route) => route.fulfill(answer));
    page = await context.newPage();
    await page.goto(url('index.html'));
    said = await waitFor(() => page.locator('#murkle-status').textContent());
    assert.match(said, /could not be started.*murkle\.wasm/, `${answer.status}: ${said}`);
    assert.equal(await page.getByRole('region', { name: 'murkle' }).count(), 0);
    await context.close();
  }
}, { bare: true });

// ---- the release

test('Release.TheZipUnpackedAndServedIsThePage', async ({ browser }) => {
  const fs = require('fs');
  const os = require('os');
  const path = require('path');
  const { execFileSync } = require('child_process');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'murkle-web-zip-'));
  try {
    execFileSync('unzip', ['-q', process.env.MURKLE_ZIP, '-d', folder]);
    assert.deepEqual(fs.readdirSync(folder).sort(), ['LICENSE', 'README.txt', 'index.html', 'murkle.js', 'murkle.wasm']);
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
      assert.ok(await waitFor(async () => (await program.text()) === FRAMES[next - 1]),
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
  assert.ok(await waitFor(async () => (await program.boxes()).length === bound - 1));
  await program.page.clock.runFor(500);
  assert.ok(await waitFor(async () => (await program.boxes()).length === bound), 'the next failure is shown again');
  assert.equal(await program.status(), '', 'still running');
  assert.deepEqual(program.errors, []);
}, { file: faultsPage('text-always'), clock: true });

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
    if (row.error) unchecked.push(row.error);
    else if (row.test && !tests.has(row.test)) {
      unchecked.push(`behaviours.tsv says web checks ${row.name}${row.test === row.name ? '' : ' by ' + row.test}, ` +
                     'and no test here does');
    }
  }
  assert.deepEqual(unchecked, []);
}, { bare: true });

// ---- running one

async function run(name) {
  const known = tests.get(name);
  if (!known) throw new Error(`no test ${name}`);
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
