// Plays the browser build in Debian's headless Chromium, as a phone would show
// it (390 × 844 CSS pixels, device pixel ratio 3, touch). ctest runs one case
// per process:  node browser_test.js CASE WEB_DIR BACKEND_BINARY OUT_DIR
//   play      a fresh page: the policy accepted by a finger (the DevTools
//             protocol's touch events), then the bot plays levels 1 to 6 with its
//             taps and drags sent as the page's touch events; a screenshot of a
//             round is checked to be the game; a reload goes on at level 7 with
//             the stars kept
//   close     a tab closed right after a level's result keeps that level (its
//             stars and the next level opened)
//   backend   the backend on loopback answers the page's preflight and its
//             configuration request
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawn } = require('child_process');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve');

const [testCase, webDir, backendBinary, outDir] = process.argv.slice(2);
const CHROMIUM = process.env.KP_CHROMIUM || '/usr/bin/chromium';
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

function fail(message) {
  console.error('FAIL: ' + message);
  process.exit(1);
}

async function launch(profile) {
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=no-user-gesture-required', '--disable-dev-shm-usage'],
    protocolTimeout: 600000,
  });
}

async function open(browser, url) {
  const page = await browser.newPage();
  await page.emulate({ viewport: PHONE, userAgent: (await browser.userAgent()) + ' Mobile' });
  page.on('console', (m) => { if (process.env.KP_VERBOSE) console.log('page: ' + m.text()); });
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  await page.goto(url);
  await page.waitForFunction(() => window.kp && window.kp.events.includes('started'), { timeout: 120000 });
  return page;
}

const lines = (page) => page.evaluate(() => window.kp.lines.slice());

async function waitForLine(page, pattern, seconds) {
  const handle = await page.waitForFunction((source) => {
    const re = new RegExp(source);
    return window.kp.lines.find((l) => re.test(l)) || (window.kp.quit !== null ? 'quit ' + window.kp.quit : null);
  }, { timeout: seconds * 1000, polling: 100 }, pattern.source);
  const line = await handle.jsonValue();
  if (!pattern.test(line)) fail('expected a line like ' + pattern + ', the game ' + line + ':\n' + (await lines(page)).join('\n'));
  return line;
}

// The rectangle (CSS pixels) of an active scene object, or null.
function objectRect(page, scenePath) {
  return page.evaluate((p) => {
    const out = Module._malloc(128);
    const path = Module._malloc(lengthBytesUTF8(p) + 1);
    stringToUTF8(p, path, lengthBytesUTF8(p) + 1);
    const found = Module._kp_object_rect(path, out, 128);
    const text = found ? UTF8ToString(out) : null;
    Module._free(path);
    Module._free(out);
    return text ? text.split(' ').map(Number) : null;
  }, scenePath);
}

// A minimal PNG reader (8-bit RGB or RGBA, as Chromium writes them): the pixels as RGBA.
function decodePng(buffer) {
  let pos = 8, width = 0, height = 0, channels = 4;
  const idat = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos), type = buffer.toString('ascii', pos + 4, pos + 8);
    const data = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat)), stride = width * channels;
  const out = Buffer.alloc(width * height * 4), prev = Buffer.alloc(stride), cur = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    raw.copy(cur, 0, y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? cur[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const e = a + b - c, pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      cur[i] = (cur[i] + p) & 255;
    }
    for (let x = 0; x < width; x++) {
      out[(y * width + x) * 4] = cur[x * channels];
      out[(y * width + x) * 4 + 1] = cur[x * channels + 1];
      out[(y * width + x) * 4 + 2] = cur[x * channels + 2];
      out[(y * width + x) * 4 + 3] = 255;
    }
    cur.copy(prev);
  }
  return { width, height, pixels: out };
}

// The round's screenshot must look like a game: many colours in the 9:16
// column, no large single-colour area covering it, bars only beside it.
function checkScreenshot(file) {
  const { width, height, pixels } = decodePng(fs.readFileSync(file));
  const colours = new Map();
  for (let y = 0; y < height; y += 3)
    for (let x = 0; x < width; x += 3) {
      const i = (y * width + x) * 4;
      const key = (pixels[i] >> 3) << 10 | (pixels[i + 1] >> 3) << 5 | (pixels[i + 2] >> 3);
      colours.set(key, (colours.get(key) || 0) + 1);
    }
  const samples = Math.ceil(width / 3) * Math.ceil(height / 3);
  const largest = Math.max(...colours.values()) / samples;
  console.log(`screenshot ${width}x${height}: ${colours.size} colours, the commonest covers ${(100 * largest).toFixed(0)} %`);
  if (colours.size < 40) fail('the screenshot has only ' + colours.size + ' colours: not the game');
  if (largest > 0.6) fail('one colour covers ' + (100 * largest).toFixed(0) + ' % of the screenshot: a blank canvas');
}

// The player's files as the page keeps them (read back from IndexedDB after a reload).
function playerFile(page, name) {
  return page.evaluate((n) => {
    try { return new TextDecoder().decode(FS.readFile('/knotty-paws/DeviceData/' + n)); } catch (e) { return null; }
  }, name);
}

async function tapObject(page, scenePath, seconds) {
  let rect = null;
  for (let waited = 0; waited < seconds * 10 && !rect; waited++) {
    rect = await objectRect(page, scenePath);
    if (!rect) await new Promise((r) => setTimeout(r, 100));
  }
  if (!rect) fail('no ' + scenePath + ' on the screen');
  await page.touchscreen.tap(rect[0] + rect[2] / 2, rect[1] + rect[3] / 2);
  return rect;
}

async function play(base, profile) {
  let browser = await launch(profile);
  let page = await open(browser, base);
  // The policy screen, ticked and accepted by a finger.
  await tapObject(page, 'Layers/PolicyLayer/Panel/Check', 120);
  await new Promise((r) => setTimeout(r, 500));
  if (!(await objectRect(page, 'Layers/PolicyLayer/Panel/Check/Mark'))) fail('a touch on the policy check box did not tick it');
  await tapObject(page, 'Layers/PolicyLayer/Panel/Play', 10);
  await new Promise((r) => setTimeout(r, 1500));
  if (await objectRect(page, 'Layers/PolicyLayer')) fail('the policy is still shown after a touch on its play button');
  await page.close();

  // The bot's taps and drags go through the page's touch events (relay-touches).
  page = await open(browser, base + '?bot-levels=6&relay-touches');
  const first = [];
  for (let level = 1; level <= 6; level++) {
    first.push(await waitForLine(page, new RegExp('^level ' + level + ': stars [123]'), 300));
    if (level === 2) {
      // The next round in play: the cats and their ropes on the board, no countdown or result over it.
      await page.waitForFunction(() => {
        const active = (p) => {
          const out = Module._malloc(128), at = Module._malloc(lengthBytesUTF8(p) + 1);
          stringToUTF8(p, at, lengthBytesUTF8(p) + 1);
          const found = Module._kp_object_rect(at, out, 128);
          Module._free(at);
          Module._free(out);
          return found !== 0;
        };
        return active('Layers/CoreGameLayer') && !active('Layers/VictoryLayer') &&
               !active('Layers/CoreGameLayer/Countdown') && !active('Layers/CoreGameLayer/StartBackground');
      }, { timeout: 120000, polling: 50 });
      await new Promise((r) => setTimeout(r, 300));
      const shot = path.join(outDir, 'web-round.png');
      await page.screenshot({ path: shot });
      checkScreenshot(shot);
    }
  }
  await page.waitForFunction(() => window.kp.quit !== null, { timeout: 120000 });
  const quit = await page.evaluate(() => window.kp.quit);
  if (quit !== 0) fail('the bot ended with ' + quit + ':\n' + (await lines(page)).join('\n'));
  console.log(first.join('\n'));
  const stars = first.map((l) => Number(/stars (\d)/.exec(l)[1]));

  // Reloaded: the game goes on at level 7, and levels 1 to 6 keep their stars.
  await page.goto(base + '?bot-levels=1');
  await page.waitForFunction(() => window.kp && window.kp.events.includes('started'), { timeout: 120000 });
  const core = (await playerFile(page, 'core_data.txt')) || '';
  const kept = new Map();
  for (const m of core.matchAll(/\\?"level_id\\?"\s*:\s*(\d+)\s*,\s*\\?"stars\\?"\s*:\s*(\d+)/g)) kept.set(Number(m[1]), Number(m[2]));
  for (let level = 1; level <= 6; level++)
    if (kept.get(level) !== stars[level - 1])
      fail(`after the reload level ${level} has ${kept.get(level)} stars, not ${stars[level - 1]}: ${core.slice(0, 400)}`);
  const next = await waitForLine(page, /^level \d+: stars/, 300);
  if (!/^level 7:/.test(next)) fail('after a reload the bot played "' + next + '", not level 7');
  console.log('after the reload: ' + next + '; stars of levels 1 to 6 were ' + stars.join(' '));
  await browser.close();
}

// The result is saved when it shows (the level's stars, the next level opened);
// the active level moves on only when the player goes on from the result.
async function closeAfterResult(base, profile) {
  let browser = await launch(profile);
  let page = await open(browser, base + '?bot-levels=1');
  const line = await waitForLine(page, /^level 1: stars [123]/, 300);
  await page.close();  // at once: the tab goes while the result screen is up
  page = await open(browser, base);
  const core = (await playerFile(page, 'core_data.txt')) || '';
  const stars = Number(/stars (\d)/.exec(line)[1]);
  const level1 = /"level_id"\s*:\s*1\s*,\s*"stars"\s*:\s*(\d)/.exec(core);
  if (!level1 || Number(level1[1]) !== stars || !/"max_level"\s*:\s*2\b/.test(core))
    fail('a tab closed right after the result of level 1 lost it; kept: ' + core.slice(0, 300));
  console.log('kept after the tab was closed: ' + core.slice(0, 200));

  // Turned to landscape: the game's 9:16 column, as tall as the screen, centred between bars.
  await page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: true });
  await new Promise((r) => setTimeout(r, 1000));
  const column = await objectRect(page, 'Layers');
  if (!column || Math.abs(column[3] - PHONE.width) > 2 || Math.abs(column[2] / column[3] - 9 / 16) > 0.01 ||
      Math.abs(column[0] - (PHONE.height - column[2]) / 2) > 2)
    fail('after turning to landscape the game column is ' + JSON.stringify(column));
  console.log('landscape column: ' + column.join(' '));
  await browser.close();
}

async function backendAnswers(base, pageOrigin, profile) {
  const backend = spawn(backendBinary, ['--port', '0', '--db', path.join(profile, 'backend.sqlite'),
                                        '--allow-origin', pageOrigin], { stdio: ['ignore', 'pipe', 'pipe'] });
  const port = await new Promise((resolve, reject) => {
    let text = '';
    const take = (chunk) => {
      text += chunk;
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(text);
      if (m) resolve(Number(m[1]));
    };
    backend.stdout.on('data', take);
    backend.stderr.on('data', take);
    backend.on('exit', (code) => reject(new Error('the backend ended with ' + code + ': ' + text)));
  });
  try {
    const browser = await launch(profile);
    const page = await browser.newPage();
    await page.emulate({ viewport: PHONE, userAgent: (await browser.userAgent()) + ' Mobile' });
    const seen = [];
    const client = await page.target().createCDPSession();
    await client.send('Network.enable');
    const methods = new Map();
    client.on('Network.requestWillBeSent', (e) => methods.set(e.requestId, e.request.method + ' ' + e.request.url));
    client.on('Network.responseReceived', (e) => {
      if (e.response.url.includes(':' + port + '/')) seen.push((methods.get(e.requestId) || e.type) + ' ' + e.response.status);
    });
    // Preflights show up in the DevTools protocol as their own requests.
    page.on('response', (r) => {
      if (r.url().includes(':' + port + '/')) seen.push(r.request().method() + ' ' + r.url() + ' ' + r.status());
    });
    await page.goto(base + '?backend-url=' + encodeURIComponent('http://127.0.0.1:' + port));
    await page.waitForFunction(() => window.kp && window.kp.events.includes('started'), { timeout: 120000 });
    const deadline = Date.now() + 60000;
    while (Date.now() < deadline && !seen.some((s) => /GET .*\/v1\/config 200/.test(s))) await new Promise((r) => setTimeout(r, 200));
    console.log(seen.join('\n'));
    if (!seen.some((s) => /GET .*\/v1\/config 200/.test(s))) fail('the page did not get the configuration: ' + seen.join('; '));
    await browser.close();
  } finally {
    backend.kill('SIGTERM');
  }
}

(async () => {
  const server = await serve(path.resolve(webDir));
  const origin = 'http://127.0.0.1:' + server.address().port;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kp-web-'));
  const timer = setTimeout(() => fail('the case took longer than 15 minutes'), 15 * 60 * 1000);
  try {
    if (testCase === 'play') await play(origin + '/', profile);
    else if (testCase === 'close') await closeAfterResult(origin + '/', profile);
    else if (testCase === 'backend') await backendAnswers(origin + '/', origin, profile);
    else fail('unknown case ' + testCase);
    console.log('ok: ' + testCase);
  } catch (e) {
    fail(e.stack || String(e));
  } finally {
    clearTimeout(timer);
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.exit(0);
})();
