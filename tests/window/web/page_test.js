// murkle's page in Chromium, seen from outside: what a user and a screen
// reader meet. Each test opens the page in a browser of its own; ctest runs
// one per process (CMakeLists.txt):  node page_test.js <Group.Name>
'use strict';

const assert = require('node:assert/strict');
const {
  FRAMES, frameNumber, failureCases, serve, launch, waitFor, accessibilityTree, open, openShowing, faultsPage,
} = require('./probe');

// name: { body, options }. Options: file (the page to open; index.html),
// clock (the page's timers on a fake clock the test runs), each (the body
// opens its pages itself, through each(file, check)), bare (the body gets
// only a browser and the server's address).
const tests = new Map();
function test(name, body, options = {}) {
  tests.set(name, { body, options });
}

// ---- the window

test('MainWindow.IsARegionNamedByItsCaptionWithNamedButtonsCentred', async (program) => {
  const tree = await accessibilityTree(program.page);
  const region = tree.find((node) => node.role === 'region' && node.name === 'murkle' && !node.ignored);
  assert.ok(region, 'a region named "murkle"');
  const within = (node) => {
    for (let at = node; at; at = tree.find((other) => other.id === at.parent)) if (at === region) return true;
    return false;
  };
  const buttons = tree.filter((node) => node.role === 'button' && !node.ignored && within(node));
  assert.deepEqual(buttons.map((button) => button.name), ['Minimise', 'Maximise', 'Close']);
  assert.equal(buttons[1].properties.disabled, true, 'the border is fixed: no maximising');
  assert.ok(!buttons[0].properties.disabled && !buttons[2].properties.disabled);

  // Centred in the viewport.
  const box = await program.page.getByRole('region', { name: 'murkle' }).boundingBox();
  const viewport = program.page.viewportSize();
  assert.ok(Math.abs(box.x + box.width / 2 - viewport.width / 2) <= 1, JSON.stringify(box));
  assert.ok(Math.abs(box.y + box.height / 2 - viewport.height / 2) <= 1, JSON.stringify(box));
  // And again when the viewport changes.
  await program.page.setViewportSize({ width: 800, height: 600 });
  const moved = await waitFor(async () => {
    const now = await program.page.getByRole('region', { name: 'murkle' }).boundingBox();
    return Math.abs(now.x + now.width / 2 - 400) <= 1 && Math.abs(now.y + now.height / 2 - 300) <= 1;
  });
  assert.ok(moved, 'centred in the new viewport');
});

test('MainWindow.TheViewIsAFocusedBlackAndAquaTextBoxOf320By240ShowingTwelveLines', async (program) => {
  const tree = await accessibilityTree(program.page);
  const textbox = tree.find((node) => node.role === 'textbox' && !node.ignored);
  assert.ok(textbox, 'a text box');
  assert.equal(textbox.properties.multiline, true);
  assert.equal(textbox.properties.editable, 'plaintext');
  assert.equal(textbox.properties.focused, true, 'focused at start');

  const view = await program.view().evaluate((element) => {
    const style = getComputedStyle(element);
    const box = element.getBoundingClientRect();
    return {
      tag: element.tagName, width: box.width, height: box.height,
      clientWidth: element.clientWidth, clientHeight: element.clientHeight,
      offsetWidth: element.offsetWidth, offsetHeight: element.offsetHeight,
      background: style.backgroundColor, color: style.color, family: style.fontFamily,
      size: style.fontSize, lineHeight: style.lineHeight, whiteSpace: style.whiteSpace, wrap: element.wrap,
      readOnly: element.readOnly, disabled: element.disabled,
      focused: document.activeElement === element,
    };
  });
  assert.equal(view.tag, 'TEXTAREA');
  assert.deepEqual([view.width, view.height], [320, 240]);
  assert.equal(view.background, 'rgb(0, 0, 0)');
  assert.equal(view.color, 'rgb(0, 255, 255)');
  assert.equal(view.family, 'Consolas, Inconsolata, "DejaVu Sans Mono", monospace');
  assert.equal(view.size, '19px');
  assert.equal(view.lineHeight, '19px', 'a face\'s own line height would show fewer lines');
  assert.equal(Math.floor(view.clientHeight / 19), 12, 'twelve whole lines');
  assert.equal(view.whiteSpace, 'pre', 'no wrapping');
  assert.equal(view.wrap, 'off');
  assert.deepEqual([view.clientWidth, view.clientHeight], [view.offsetWidth, view.offsetHeight], 'no scroll bars');
  assert.ok(view.focused && !view.readOnly && !view.disabled);

  // What the screen shows there: black, with aqua glyphs.
  await program.nextText(await program.text());
  const shot = await program.view().screenshot();
  const colours = await program.page.evaluate(async (data) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const bytes = context.getImageData(0, 0, image.width, image.height).data;
    let black = 0, aqua = 0, other = 0;
    for (let i = 0; i < bytes.length; i += 4) {
      const [r, g, b] = [bytes[i], bytes[i + 1], bytes[i + 2]];
      if (r < 8 && g < 8 && b < 8) ++black;
      else if (r < 8 && g > 247 && b > 247) ++aqua;
      else if (!(r < 8 && Math.abs(g - b) < 8)) ++other;  // antialiased aqua lies between the two
    }
    return { width: image.width, height: image.height, black, aqua, other };
  }, shot.toString('base64'));
  assert.ok(colours.black > colours.width * colours.height / 2, JSON.stringify(colours));
  assert.ok(colours.aqua > 500, JSON.stringify(colours));
  assert.equal(colours.other, 0, JSON.stringify(colours));
});

test('MainWindow.ShowsTheGeneratorsFramesInOrderEveryTick', async (program) => {
  let text = await program.text();
  if (!text) text = await program.nextText(text);
  for (let frame = 1; frame <= 4; ++frame) {
    assert.equal(frameNumber(text), frame, 'frames of musl\'s unseeded rand(), in order');
    if (frame < 4) text = await program.nextText(text);
  }
  assert.equal(text.length, 660, 'line feeds as they are');
  assert.deepEqual(program.errors, []);
});

test('MainWindow.TypingEditsTheViewUntilTheNextTickSweepsItAway', async (program) => {
  const text = await program.nextText(await program.text());
  await program.page.keyboard.type('hi');
  await program.page.keyboard.press('Enter');
  const typed = await program.text();
  assert.equal(typed, 'hi\n' + text, 'the caret starts at the top left');
  const next = await program.nextText(typed);
  assert.equal(frameNumber(next), frameNumber(text) + 1);
});

test('MainWindow.MinimiseHidesTheClientAreaAndTheTicksGoOn', async (program) => {
  const region = program.page.getByRole('region', { name: 'murkle' });
  const before = await region.boundingBox();
  await program.page.getByRole('button', { name: 'Minimise' }).click();
  assert.equal(await program.view().isVisible(), false, 'the client area is hidden');
  const after = await region.boundingBox();
  assert.deepEqual([after.x, after.y, after.width], [before.x, before.y, before.width], 'the caption bar stays put');
  assert.ok(after.height < before.height - 200, 'down to its caption bar');
  assert.equal(await program.page.getByRole('button', { name: 'Close' }).isVisible(), true, 'the caption bar stays');
  const first = await program.nextText(await program.text());
  const second = await program.nextText(first);
  assert.equal(frameNumber(second), frameNumber(first) + 1, 'ticks go on while minimised');
  await program.page.getByRole('button', { name: 'Restore' }).click();
  assert.equal(await program.view().isVisible(), true);
  const box = await program.view().boundingBox();
  assert.deepEqual([box.width, box.height], [320, 240]);
  assert.equal(await region.count(), 1);
  assert.equal(await program.view().evaluate((view) => document.activeElement === view), true,
               'restored, the view has the focus again');
});

test('MainWindow.CloseEndsTheProgramWithStatusZeroAndThePageSaysSo', async (program) => {
  await program.nextText(await program.text());
  await program.page.getByRole('button', { name: 'Close' }).click();
  const said = await waitFor(() => program.status());
  assert.match(said, /ended.*exit status 0/);
  assert.equal(await program.windows(), 0, 'the window is gone');
  // Nothing goes on after the end.
  const tree = await accessibilityTree(program.page);
  assert.ok(tree.some((node) => !node.ignored && node.name.includes('exit status 0')), 'a screen reader reads it too');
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
      assert.equal(frameNumber(first), 1, 'the first frame');
      await page.getByRole('button', { name: 'Close' }).click();
      assert.match(await waitFor(() => page.locator('#murkle-status').textContent()), /exit status 0/);
    } finally {
      await new Promise((resolve) => server.close(resolve));
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}, { bare: true });

// ---- failures, from the table every desktop reads

async function expectOneBox(program, message) {
  const tree = await waitFor(async () => {
    const nodes = await accessibilityTree(program.page);
    return nodes.some((node) => node.role === 'alertdialog' && !node.ignored) ? nodes : null;
  });
  assert.ok(tree, 'no error box');
  const boxes = tree.filter((node) => node.role === 'alertdialog' && !node.ignored);
  assert.equal(boxes.length, 1, 'one box');
  const [box] = boxes;
  assert.equal(box.name, 'murkle_faults', 'captioned with the application\'s title');
  assert.equal(box.description, message);
  assert.equal(box.properties.modal, true);
  const buttons = tree.filter((node) => node.role === 'button' && !node.ignored);
  assert.deepEqual(buttons.map((button) => button.name), ['OK'], 'one OK, the rest of the page inert');
  return box;
}

test('Failure.AFailureAtTheEntryShowsOneBoxAndNoWindow', async (_, each) => {
  for (const { fault, message } of failureCases('entry')) {
    await each(faultsPage(fault), async (program) => {
      await expectOneBox(program, message);
      assert.equal(await program.windows(), 0, `${fault}: the main window is never shown`);
      assert.equal(await program.status(), '', `${fault}: still running`);
      await program.page.getByRole('button', { name: 'OK' }).click();
      assert.match(await waitFor(() => program.status()), /exit status 0/, fault);
      assert.deepEqual(await program.boxes(), []);
    });
  }
}, { each: true });

test('Failure.AFailureInATickKeepsTheTextAndTheNoiseGoesOnUnderTheBox', async (_, each) => {
  for (const { fault, next, message } of failureCases('tick')) {
    await each(faultsPage(fault), async (program) => {
      await program.page.getByRole('region', { name: 'murkle' }).waitFor();
      await program.page.getByRole('alertdialog').waitFor();
      assert.equal(await program.text(), FRAMES[0], `${fault}: the view keeps its text`);
      await expectOneBox(program, message);
      assert.ok(await waitFor(async () => (await program.text()) === FRAMES[next - 1]),
                `${fault}: the noise goes on under the open box`);

      // While the box is open the window cannot be closed: not by the mouse,
      // which meets the box's backdrop, nor by a click the page makes itself.
      const close = program.page.locator('button.murkle-close');
      const at = await close.boundingBox();
      await program.page.mouse.click(at.x + at.width / 2, at.y + at.height / 2);
      await close.evaluate((button) => button.click());
      await program.page.waitForTimeout(700);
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
      assert.match(await waitFor(() => program.status()), /exit status 0/);
    });
  }
}, { each: true });

test('Failure.BoxesStackUpToABoundNewestOnTopAndTheProgramLivesOn', async (program) => {
  const bound = 32;
  // The page's clock runs fast here: 32 ticks in a moment.
  await program.page.getByRole('region', { name: 'murkle' }).waitFor();
  for (let tick = 0; tick < bound + 4; ++tick) {
    await program.page.clock.runFor(500);
    await program.page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  }
  assert.ok(await waitFor(async () => (await program.boxes()).length === bound), 'up to the bound');
  await program.page.clock.runFor(2000);
  assert.equal((await program.boxes()).length, bound, 'and no more');

  // The newest is on top: the one the user meets at the centre, the one
  // Escape dismisses.
  const newest = await program.page.evaluate(() => {
    const boxes = document.querySelectorAll('dialog[open]');
    const last = boxes[boxes.length - 1];
    const box = last.getBoundingClientRect();
    const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
    return last.contains(hit);
  });
  assert.ok(newest, 'the newest box is on top');
  await program.page.keyboard.press('Escape');
  assert.ok(await waitFor(async () => (await program.boxes()).length === bound - 1));
  await program.page.clock.runFor(500);
  assert.ok(await waitFor(async () => (await program.boxes()).length === bound), 'the next failure is shown again');
  assert.equal(await program.status(), '', 'still running');
  assert.deepEqual(program.errors, []);
}, { file: faultsPage('text-always'), clock: true });

test('Failure.AViewDestroyedUnderItsFormIsMadeAgainOnTheNextTick', async (program) => {
  assert.ok(await waitFor(async () => (await program.text()) === FRAMES[1]), 'the view is back with frame 2');
  assert.ok(await waitFor(async () => (await program.text()) === FRAMES[2]), 'the noise goes on');
  const box = await program.view().boundingBox();
  assert.deepEqual([box.width, box.height], [320, 240], 'made from its stored properties');
  assert.deepEqual(await program.boxes(), [], 'no failure to report');
}, { file: faultsPage('view-lost') });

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
    const program = await (clock ? open(file, (context) => context.clock.install()) : openShowingOrNot(file));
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
function openShowingOrNot(file) {
  return file === 'index.html' ? openShowing(file) : open(file);
}

const name = process.argv[2];
const done = name === '--list' ? Promise.resolve([...tests.keys()].forEach((known) => console.log(known)))
  : run(name);
done.then(() => process.exit(0), (failure) => {
  console.error(failure && failure.stack ? failure.stack : failure);
  process.exit(1);
});
