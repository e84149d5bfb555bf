#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Browser tests of the site: headless Chromium against the site served on 127.0.0.1.
//   node tests/web/run.js --site build-web/site --mirda build/mirda --game build/game
// Each test's native counterpart runs `mirda --headless` on a fresh copy of the default
// game directory.
'use strict';
const {spawn, execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {Browser} = require('./cdp.js');
const png = require('./png.js');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const k of ['site', 'mirda', 'game'])
  if (!args[k]) { console.error('usage: run.js --site DIR --mirda PROGRAM --game DIR [--only NAME]'); process.exit(2); }

const W = 640, H = 480;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'mirda-web-test-'));

// The way into a game on the default machine: the program information closed, the
// start-up show over, the game file DEMO created.
const INTO_GAME = [
  'wait 100', 'screenshot r0.png', 'click 323 326',
  'wait 600', 'screenshot r1.png', 'click 372 308',
  'wait 60', 'screenshot r2.png', 'click 318 295',
  'wait 40', 'screenshot r3.png'];
const COIN_AND_GAME = ['key 5', 'wait 100', 'screenshot r4.png', 'click 137 442', 'wait 120',
                       'screenshot r5.png'];

function script(name, lines) {
  fs.writeFileSync(path.join(work, name), lines.join('\n') + '\n');
  return name;
}

// Plays `name` headless in a fresh copy of the game directory; its screenshots land in
// a folder of their own. Returns that folder.
function native(name) {
  const dir = path.join(work, 'native-' + path.basename(name, '.txt'));
  fs.mkdirSync(dir);
  fs.cpSync(args.game, path.join(dir, 'game'), {recursive: true});
  execFileSync(path.resolve(args.mirda), ['--headless', '--dir', 'game', '--script', path.join(work, name)],
               {cwd: dir, stdio: ['ignore', 'ignore', 'inherit']});
  return dir;
}

function readPng(file) { return png.decode(fs.readFileSync(file)); }

// Pixels of `a` and `b` that differ inside [x0, x1) x [y0, y1) (the whole picture by default).
function differing(a, b, r) {
  r = r || [0, 0, W, H];
  let n = 0;
  for (let y = r[1]; y < r[3]; y++)
    for (let x = r[0]; x < r[2]; x++) if (a.px[y * W + x] !== b.px[y * W + x]) n++;
  return n;
}

async function picture(b) { return png.fromDataUrl(await b.eval('window.mirdaPicture()')); }

// Serves `site` (the built one by default) on `port` (a free one by default).
function startServer(site, port) {
  return new Promise((resolve, reject) => {
    const p = spawn('python3', [path.join(__dirname, '..', '..', 'web', 'serve.py'), site || args.site, String(port || 0), work],
                    {stdio: ['ignore', 'pipe', 'inherit']});
    p.stdout.once('data', (d) => {
      const m = /port (\d+)/.exec(String(d));
      if (m) resolve({proc: p, port: +m[1], base: 'http://127.0.0.1:' + m[1] + '/'});
      else reject(new Error('server: ' + d));
    });
    p.on('exit', (c) => reject(new Error('server ended with ' + c)));
  });
}

const tests = [];
function test(name, fn) { tests.push({name, fn}); }

let server;

// (1) A script's end picture in the browser is the headless program's, pixel for pixel;
// (2) a test link plays on a fresh copy of the default directory and leaves the
// profile's saved games alone; (3) a file saved in play is still there after a reload,
// and leaving the page is a close request that saves the machine's dynamic data.
test('script picture equals headless, a test leaves the saves alone, saves kept over a reload and a close', async () => {
  const name = script('picture.txt', INTO_GAME.concat(COIN_AND_GAME).concat(['screenshot final.png']));
  const ref = readPng(path.join(native(name), 'final.png'));
  const b = await Browser.launch();
  const mine = '/game/MIRDA/SPIELDAT/MEIN.USD', demo = '/game/MIRDA/SPIELDAT/DEMO.USD';
  try {
    await b.navigate(server.base + 'index.html');
    await b.waitFor('window.mirdaFirstFrame', 15000, 'the first frame');
    await b.eval('FS.writeFile(' + JSON.stringify(mine) + ', new Uint8Array([1, 2, 3])); window.mirdaSynced()');

    await b.navigate(server.base + 'index.html?script=/extra/' + name);
    await b.waitFor('window.mirdaDone', 60000, 'the end of the script');
    const got = await picture(b);
    if (got.w !== W || got.h !== H) throw new Error('picture is ' + got.w + ' x ' + got.h);
    const n = differing(ref, got);
    if (n) {
      fs.writeFileSync(path.join(work, 'browser-final.png'), Buffer.from((await b.eval('window.mirdaPicture()')).split(',')[1], 'base64'));
      throw new Error(n + ' pixels differ from the headless picture (both in ' + work + ')');
    }
    await b.waitFor('window.mirdaEnded', 30000, 'the end of the program');
    if (!await b.eval(exists(demo))) throw new Error('the script saved no game file');
    if (await b.eval(exists(mine))) throw new Error('the test did not start from the default directory');

    await b.navigate(server.base + 'index.html');
    await b.waitFor('window.mirdaMounted', 15000, 'the game directory');
    if (await b.eval(exists(demo))) throw new Error("the test's game file landed in the profile");
    const kept = await b.eval('(function(){try{return Array.from(FS.readFile(' + JSON.stringify(mine) + ')).join(",")}catch(e){return null}})()');
    if (kept !== '1,2,3') throw new Error('the saved file is ' + kept + ' after the test and a reload');
    // Leaving the page is a close request: the machine's dynamic data is written again.
    const shd = '(function(){try{return FS.stat("/game/MIRDA/MIRDA.SHD").mtime.getTime()}catch(e){return 0}})()';
    const before = await b.eval(shd);
    await b.waitFor('window.mirdaFirstFrame !== null', 15000, 'the first frame');
    await new Promise((res) => setTimeout(res, 1500));
    await b.navigate(server.base + 'index.html');
    await b.waitFor('window.mirdaMounted', 15000, 'the game directory');
    const after = await b.eval(shd);
    if (!(after > before)) throw new Error('leaving the page did not save the dynamic data (' + before + ', ' + after + ')');
  } finally {
    await b.close();
  }
});

// Keys and clicks of the page reach the game in real time: the way into a game by
// clicks, a coin by key, a game started by the Start plate.
test('keyboard and mouse reach the game', async () => {
  const ref = native(script('input.txt', INTO_GAME.concat(COIN_AND_GAME)));
  const r = (n) => readPng(path.join(ref, 'r' + n + '.png'));
  const b = await Browser.launch();
  try {
    await b.navigate(server.base + 'index.html');
    // Where the picture is now (a notice above it moves it).
    const at = async (x, y) => {
      const rect = await b.eval('(function(){var r=document.getElementById("screen").getBoundingClientRect();return [r.left,r.top,r.width,r.height]})()');
      return [rect[0] + (x + 0.5) * rect[2] / W, rect[1] + (y + 0.5) * rect[3] / H];
    };
    async function click(x, y) {
      const [cx, cy] = await at(x, y);
      await b.page('Input.dispatchMouseEvent', {type: 'mouseMoved', x: cx, y: cy});
      await b.page('Input.dispatchMouseEvent', {type: 'mousePressed', x: cx, y: cy, button: 'left', clickCount: 1});
      await b.page('Input.dispatchMouseEvent', {type: 'mouseReleased', x: cx, y: cy, button: 'left', clickCount: 1});
    }
    async function until(ref, region, what, ms) {
      const end = Date.now() + (ms || 60000);
      for (;;) {
        const got = await picture(b);
        if (differing(ref, got, region) === 0) return got;
        if (Date.now() > end) {
          fs.writeFileSync(path.join(work, 'browser-input.png'), Buffer.from((await b.eval('window.mirdaPicture()')).split(',')[1], 'base64'));
          const said = await b.eval('[window.mirdaNotice(), document.getElementById("status").textContent].join(" | ")');
          throw new Error('the page never showed ' + what + ' (the picture is in ' + work + '; the page says: ' + said + ')\n' + b.console.join('\n'));
        }
        await new Promise((res) => setTimeout(res, 100));
      }
    }
    const credit = [340, 285, 470, 335];
    await until(r(0), [195, 150, 445, 210], 'the program information');
    await click(323, 326);
    await until(r(1), [212, 160, 428, 180], 'the game file dialog');
    await click(372, 308);
    await until(r(2), [120, 175, 520, 270], 'the new game file message');
    await click(318, 295);
    await until(r(3), credit, 'the empty credit');
    await b.page('Input.dispatchKeyEvent', {type: 'keyDown', key: '5', code: 'Digit5', text: '5', windowsVirtualKeyCode: 53});
    await b.page('Input.dispatchKeyEvent', {type: 'keyUp', key: '5', code: 'Digit5', windowsVirtualKeyCode: 53});
    const coin = await until(r(4), credit, 'the coin in the credit', 20000);
    await click(137, 442);
    const end = Date.now() + 20000;
    while (differing(coin, await picture(b), credit) === 0) {
      if (Date.now() > end) throw new Error('the Start plate did not start a game');
      await new Promise((res) => setTimeout(res, 100));
    }
  } finally {
    await b.close();
  }
});

// A print file of the manual is offered as text when its job closes it: what the job
// added, from code page 437 or UTF-8.
test('print files are offered as UTF-8 text', async () => {
  const b = await Browser.launch();
  try {
    await b.navigate(server.base + 'index.html');
    await b.waitFor('window.mirdaFirstFrame', 15000, 'the first frame');
    const got = await b.eval(`(function () {
      var out = [];
      function job(name, bytes) {
        var s = FS.open('/game/ANLEIT.SAV/' + name, 'a');
        FS.write(s, new Uint8Array(bytes), 0, bytes.length);
        FS.close(s);
        out.push(window.mirdaLastPrint);
      }
      try { FS.mkdir('/game/ANLEIT.SAV'); } catch (e) {}
      job('DRUCK.TXT', [0x47, 0x72, 0x81, 0xE1, 0x0A]);          // code page 437
      job('DRUCK.TXT', [0x5A, 0x77, 0x65, 0x69, 0x0A]);          // only the new job
      job('UTF8.TXT', [0xC3, 0xA4, 0x0A]);                       // UTF-8
      return out;
    })()`);
    const want = ['Grüß\n', 'Zwei\n', 'ä\n'];
    if (JSON.stringify(got) !== JSON.stringify(want)) throw new Error('offered ' + JSON.stringify(got));
  } finally {
    await b.close();
  }
});

// The browser's own shortcuts stay the browser's; the machine's keys (and AltGr's
// characters) go to the program.
test('browser shortcuts are left to the browser', async () => {
  const b = await Browser.launch();
  try {
    await b.navigate(server.base + 'index.html');
    await b.waitFor('window.mirdaReady', 15000, 'the program');
    const keys = [
      // [code, key, ctrl, alt, meta, the machine takes it]
      ['F5', 'F5', 0, 0, 0, false], ['KeyR', 'r', 1, 0, 0, false], ['KeyL', 'l', 1, 0, 0, false],
      ['KeyF', 'f', 1, 0, 0, false], ['KeyP', 'p', 1, 0, 0, false], ['KeyS', 's', 1, 0, 0, false],
      ['KeyD', 'd', 1, 0, 0, false], ['Tab', 'Tab', 0, 0, 0, false], ['KeyR', 'r', 0, 0, 1, false],
      ['Digit5', '5', 0, 0, 0, true], ['F1', 'F1', 0, 0, 0, true], ['Space', ' ', 0, 0, 0, true],
      ['KeyQ', '@', 1, 1, 0, true], ['Escape', 'Escape', 0, 0, 0, true], ['KeyH', 'h', 0, 0, 0, true]];
    const got = await b.eval('(' + JSON.stringify(keys) + ').map(function (k) {' +
      'var e = new KeyboardEvent("keydown", {code: k[0], key: k[1], ctrlKey: !!k[2], altKey: !!k[3],' +
      ' metaKey: !!k[4], bubbles: true, cancelable: true});' +
      'document.getElementById("screen").dispatchEvent(e); return e.defaultPrevented; })');
    const wrong = keys.filter((k, i) => got[i] !== k[5]).map((k) => (k[2] ? 'Ctrl+' : '') + (k[3] ? 'Alt+' : '') + (k[4] ? 'Meta+' : '') + k[0]);
    if (wrong.length) throw new Error('taken wrongly or left wrongly: ' + wrong.join(', '));
  } finally {
    await b.close();
  }
});

// The page's pointer hides where the program draws its own (a dialog) and shows where
// the program shows none (the machine).
test('the page shows its pointer where the program shows none', async () => {
  const b = await Browser.launch();
  try {
    const cursor = 'getComputedStyle(document.getElementById("screen")).cursor';
    await b.navigate(server.base + 'index.html?script=/extra/' + script('dialog.txt', ['wait 100']));
    await b.waitFor('window.mirdaDone', 30000, 'the end of the script');
    const inDialog = await b.eval(cursor);
    await b.navigate(server.base + 'index.html?script=/extra/' + script('machine.txt', INTO_GAME));
    await b.waitFor('window.mirdaDone', 30000, 'the end of the script');
    const atMachine = await b.eval(cursor);
    if (inDialog !== 'none' || atMachine === 'none')
      throw new Error('the pointer is "' + inDialog + '" in the dialog and "' + atMachine + '" at the machine');
  } finally {
    await b.close();
  }
});

// A test run ends without an uncaught exception, a bad script's reason shows on the page,
// and no file the page asks for is missing (the tab's icon).
test('test mode ends quietly and says why a script stopped', async () => {
  const b = await Browser.launch();
  try {
    const missing = [];
    await b.page('Network.enable');
    b.listeners.push((m) => {
      if (m.method === 'Network.responseReceived' && m.params.response.status >= 400)
        missing.push(m.params.response.status + ' ' + m.params.response.url);
    });
    await b.navigate(server.base + 'index.html?script=/extra/' + script('short.txt', ['wait 10']));
    await b.waitFor('window.mirdaEnded', 30000, 'the end of the program');
    await new Promise((res) => setTimeout(res, 300));
    const thrown = b.console.filter((l) => l.startsWith('exception:'));
    if (thrown.length) throw new Error('uncaught at the end: ' + thrown.join('; '));
    for (const [name, lines, why] of [['bad.txt', ['bogus 1'], 'bogus'], ['no-such-script.txt', null, '404']]) {
      if (lines) script(name, lines);
      await b.navigate(server.base + 'index.html?script=/extra/' + name);
      await b.waitFor('window.mirdaEnded', 30000, 'the end of the program');
      const said = await b.eval('document.getElementById("status").textContent');
      if (!said.includes(why)) throw new Error('the page says "' + said + '" for ' + name);
    }
    const unexpected = missing.filter((m) => !m.includes('no-such-script'));
    if (unexpected.length) throw new Error('missing: ' + unexpected.join(', '));
  } finally {
    await b.close();
  }
});

const exists = (f) => '(function(){try{FS.stat(' + JSON.stringify(f) + ');return true}catch(e){return false}})()';
const sleep = (ms) => new Promise((res) => setTimeout(res, ms));
// Runs `body` (a function of the database and the object store "FILE_DATA") in the page
// on the saved game directory, in a read-write transaction.
const inDb = (body) => 'new Promise(function (resolve, reject) { var r = indexedDB.open("/game", 21);' +
  'r.onsuccess = function () { var db = r.result, tx = db.transaction(["FILE_DATA"], "readwrite");' +
  '(' + body + ')(db, tx.objectStore("FILE_DATA")); tx.oncomplete = function () { db.close(); resolve(true); };' +
  'tx.onerror = tx.onabort = function () { db.close(); reject(tx.error); }; }; r.onerror = function () { reject(r.error); }; })';

// One game per profile: a second tab waits and offers to take over; the first then ends
// with a close request and saves, and the second plays on what it saved. A sync never
// deletes a record the syncing tab did not delete itself.
test('a second tab takes the game over, and no tab deletes what another saved', async () => {
  const b = await Browser.launch();
  try {
    await b.navigate(server.base + 'index.html');
    await b.waitFor('window.mirdaFirstFrame', 15000, 'the first frame');
    await b.eval('window.mirdaSynced()');
    const two = await b.openTab();
    await two.navigate(server.base + 'index.html');
    await two.waitFor('window.mirdaNotice()', 10000, 'the notice of the other tab');
    await sleep(500);
    if (await two.eval('window.mirdaMounted')) throw new Error('the second tab loaded the game directory beside the first');
    const shd = '(function(){try{return FS.stat("/game/MIRDA/MIRDA.SHD").mtime.getTime()}catch(e){return 0}})()';
    const before = await b.eval(shd);
    await two.eval('document.querySelector("#alert button").click()');
    await b.waitFor('window.mirdaEnded', 20000, 'the end of the game in the first tab');
    await two.waitFor('window.mirdaFirstFrame', 20000, 'the first frame in the second tab');
    const after = await two.eval(shd);
    if (!(after > before)) throw new Error('the second tab does not have what the first saved at its end (' + before + ', ' + after + ')');
    // A record only the database has (another tab's file) survives this tab's syncs.
    await two.eval(inDb('function (db, store) { store.put({timestamp: new Date(), mode: 33188, contents: new Uint8Array([7])}, "/game/MIRDA/SPIELDAT/ZWEI.USD"); }'));
    await two.eval('FS.writeFile("/game/MIRDA/SPIELDAT/DREI.USD", new Uint8Array([3])); window.mirdaSynced()');
    await b.tab.close();
    await two.navigate(server.base + 'index.html');
    await two.waitFor('window.mirdaMounted', 15000, 'the game directory');
    for (const f of ['ZWEI', 'DREI'])
      if (!await two.eval(exists('/game/MIRDA/SPIELDAT/' + f + '.USD'))) throw new Error(f + '.USD is gone after a sync and a reload');
  } finally {
    await b.close();
  }
});

// A full quota: the failed save shows on the page, the sync settles, the program's next
// write fails, and the journal kept at the page's end holds only what changed (not the
// default files). The reset clears the journal as well.
test('a full quota is shown, fails the next write, and the journal stays small', async () => {
  const b = await Browser.launch();
  try {
    const origin = server.base.replace(/\/$/, '');
    await b.page('Storage.overrideQuotaForOrigin', {origin, quotaSize: 200 * 1024});
    await b.navigate(server.base + 'index.html');
    await b.waitFor('window.mirdaNotice()', 20000, 'a notice of the failed save');
    const said = await b.eval('window.mirdaNotice()');
    if (!/full|voll/.test(said)) throw new Error('the page says "' + said + '"');
    const settled = await Promise.race([b.eval('window.mirdaSynced()'), sleep(10000).then(() => 'never')]);
    if (settled !== false) throw new Error('the sync settled with ' + settled);
    const write = await b.eval('(function(){try{FS.writeFile("/game/MIRDA/SPIELDAT/X.USD", "x");return "written"}catch(e){return "errno " + e.errno}})()');
    if (write !== 'errno 51') throw new Error('a write while saves fail: ' + write);
    // The page is hidden (a player switches tabs): what is not saved goes to the journal.
    await b.eval('(function(){Object.defineProperty(document, "visibilityState", {value: "hidden", configurable: true}); document.dispatchEvent(new Event("visibilitychange"));})()');
    const journal = await b.eval('(localStorage.getItem("mirda-journal") || "").length');
    if (!journal || journal > 100000) throw new Error('the journal holds ' + journal + ' characters');
    await b.eval('window.oldPage = true; window.confirm = function () { return true; }; document.getElementById("reset").click()');
    await b.waitFor('!window.oldPage && document.readyState === "complete"', 15000, 'the reload after the reset');
    const left = await b.eval('localStorage.getItem("mirda-journal")');
    if (left !== null) throw new Error('the reset left the journal (' + left.length + ' characters)');
  } finally {
    await b.close();
  }
});

// A damaged record (a folder turned into a file) is named on the page, which offers to
// keep the other files or to reset; keeping them plays on. A reset in another tab stops
// this one with a word instead of hanging.
test('a damaged record and a reset in another tab are said on the page', async () => {
  const b = await Browser.launch();
  try {
    await b.navigate(server.base + 'index.html');
    await b.waitFor('window.mirdaFirstFrame', 15000, 'the first frame');
    await b.eval('FS.writeFile("/game/MIRDA/SPIELDAT/MEIN.USD", new Uint8Array([5])); window.mirdaSynced()');
    await b.navigate('about:blank');
    await b.navigate(server.base + 'index.html');
    await b.waitFor('window.mirdaMounted', 15000, 'the game directory');
    await b.eval(inDb('function (db, store) { store.put({timestamp: new Date(), mode: 33188, contents: new Uint8Array([1])}, "/game/ANLEIT.SAV"); store.put({timestamp: new Date(), mode: 33188, contents: new Uint8Array([1])}, "/game/ANLEIT.SAV/X.TXT"); }'));
    await b.navigate('about:blank');
    await b.navigate(server.base + 'index.html');
    await b.waitFor('window.mirdaNotice()', 15000, 'the notice of the damaged record');
    const said = await b.eval('window.mirdaNotice()');
    if (!said.includes('/game/ANLEIT.SAV')) throw new Error('the page says "' + said + '"');
    await b.eval('document.querySelector("#alert button").click()');
    await b.waitFor('window.mirdaFirstFrame', 15000, 'the first frame after keeping the other files');
    if (!await b.eval(exists('/game/MIRDA/SPIELDAT/MEIN.USD'))) throw new Error('the other files were not kept');
    // The reset from a second tab: the first stops and says so; the reset goes through.
    const two = await b.openTab();
    await two.navigate(server.base + 'index.html');
    await two.waitFor('window.mirdaNotice()', 10000, 'the notice of the other tab');
    await two.eval('window.confirm = function () { return true; }; document.getElementById("reset").click()');
    await b.waitFor('/reset|zur\u00fcckgesetzt/.test(window.mirdaNotice())', 10000, 'the notice of the reset elsewhere');
    await two.waitFor('window.mirdaFirstFrame', 20000, 'the second tab playing after the reset');
    if (await two.eval(exists('/game/MIRDA/SPIELDAT/MEIN.USD'))) throw new Error('the reset kept the saved file');
  } finally {
    await b.close();
  }
});

// A phone (390 x 844 at 3 device pixels) shows the picture across its width, portrait
// and landscape: the canvas holds the next whole multiple of the picture pixel for pixel,
// shown smoothly at the size that fits. Touch screens get a bar of the keys a player needs.
test('a phone fits the picture sharply and has the touch keys', async () => {
  const b = await Browser.launch();
  try {
    const shape = '(function () { var c = document.getElementById("screen"), r = c.getBoundingClientRect();' +
      'return {w: r.width, h: r.height, bottom: r.bottom, store: [c.width, c.height], smooth: getComputedStyle(c).imageRendering,' +
      'touch: !document.getElementById("touch").hidden, scroll: document.documentElement.scrollHeight, inner: innerHeight}; })()';
    const desk = (await b.navigate(server.base + 'index.html'), await b.waitFor('window.mirdaFirstFrame', 15000, 'the first frame'), await b.eval(shape));
    if (desk.touch) throw new Error('the touch keys show without a touch screen');
    await b.page('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
    for (const [w, h] of [[390, 844], [844, 390]]) {
      await b.page('Emulation.setDeviceMetricsOverride', {width: w, height: h, deviceScaleFactor: 3, mobile: true});
      await b.navigate(server.base + 'index.html');
      await b.waitFor('window.mirdaFirstFrame', 15000, 'the first frame');
      const got = await b.eval(shape);
      const what = w + ' x ' + h + ': ' + JSON.stringify(got);
      if (!got.touch) throw new Error('no touch keys at ' + what);
      if (got.scroll > got.inner + 1) throw new Error('the page does not fit at ' + what);
      if (w < h ? got.w < 0.95 * w : got.h < 0.85 * h) throw new Error('the picture is small at ' + what);
      const k = got.store[0] / W;
      if (k !== Math.ceil(got.w * 3 / W - 1e-9) || got.store[1] !== H * k) throw new Error('the canvas is not the next whole multiple at ' + what);
      if (got.w * 3 !== W * k && got.smooth !== 'auto') throw new Error('the downscale is not smooth at ' + what);
      // Each picture pixel is k x k canvas pixels of its colour (nearest neighbour).
      const off = await b.eval('(function () { var c = document.getElementById("screen"), k = c.width / 640;' +
        'var a = c.getContext("2d").getImageData(0, 0, c.width, c.height).data, n = 0;' +
        'var img = new Image(); return new Promise(function (res) { img.onload = function () {' +
        'var p = document.createElement("canvas"); p.width = 640; p.height = 480; var x = p.getContext("2d"); x.drawImage(img, 0, 0);' +
        'var s = x.getImageData(0, 0, 640, 480).data;' +
        'for (var y = 0; y < c.height; y++) for (var X = 0; X < c.width; X++) { var i = (y * c.width + X) * 4, j = ((y / k | 0) * 640 + (X / k | 0)) * 4;' +
        'if (a[i] !== s[j] || a[i + 1] !== s[j + 1] || a[i + 2] !== s[j + 2]) n++; } res(n); }; img.src = window.mirdaPicture(); }); })()');
      if (off) throw new Error(off + ' canvas pixels are not their picture pixel at ' + what);
    }
    // The touch keys are the machine's keys.
    const keys = await b.eval('(function () { var seen = [], next = Module.mirdaNextEvent;' +
      'Module.mirdaNextEvent = function (ev) { var kind = next(ev); if (kind === 1) seen.push(HEAP32[ev >> 2] + ":" + HEAP32[(ev >> 2) + 1]); return kind; };' +
      'Array.prototype.forEach.call(document.querySelectorAll("#touch button"), function (b) { b.click(); });' +
      'return new Promise(function (res) { setTimeout(function () { res(seen.join(" ")); }, 500); }); })()');
    const want = '11:48 2:49 3:50 6:53 57:32 36:106 49:110 35:104 16:113';
    if (keys !== want) throw new Error('the touch keys gave ' + keys);
  } finally {
    await b.close();
  }
});

// While the data file loads the page shows how far it is; the page's texts and the help
// line under the picture are in the browser's language (German or English).
test('loading shows its progress, the texts follow the browser language', async () => {
  const b = await Browser.launch();
  try {
    await b.page('Network.enable');
    await b.page('Network.emulateNetworkConditions', {offline: false, latency: 20, downloadThroughput: 1500000, uploadThroughput: 1500000});
    await b.navigate(server.base + 'index.html');
    const seen = new Set();
    const end = Date.now() + 30000;
    while (!await b.eval('window.mirdaFirstFrame')) {
      seen.add(await b.eval('document.getElementById("status").textContent'));
      if (Date.now() > end) throw new Error('no first frame');
      await sleep(20);
    }
    if (![...seen].some((t) => /\d+ (of|von) \d+ kB/.test(t))) throw new Error('the loading showed only ' + JSON.stringify([...seen]));
    await b.page('Network.emulateNetworkConditions', {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    const ua = await b.eval('navigator.userAgent');
    for (const [lang, help, button] of [['de-DE,de', 'Tasten', 'Vollbild'], ['en-GB,en', 'Keys', 'Fullscreen'], ['fr-FR,fr', 'Keys', 'Fullscreen']]) {
      await b.page('Emulation.setUserAgentOverride', {userAgent: ua, acceptLanguage: lang});
      await b.navigate(server.base + 'index.html');
      await b.waitFor('window.mirdaReady', 15000, 'the program');
      const got = await b.eval('[document.getElementById("help").textContent, document.getElementById("fullscreen").textContent]');
      if (!got[0].startsWith(help) || got[1] !== button) throw new Error(lang + ': ' + JSON.stringify(got));
    }
  } finally {
    await b.close();
  }
});

// The first frame does not wait for the sounds: they come in a package of their own
// after it, into the game directory (and so into IndexedDB), byte for byte.
test('the sounds load after the first frame', async () => {
  const b = await Browser.launch();
  try {
    await b.page('Network.enable');
    await b.page('Network.emulateNetworkConditions', {offline: false, latency: 20, downloadThroughput: 2000000, uploadThroughput: 2000000});
    await b.navigate(server.base + 'index.html');
    await b.waitFor('window.mirdaFirstFrame', 30000, 'the first frame');
    const voc = '/game/MIRDA/SOUNDS/E15.VOC';
    await b.waitFor(exists(voc), 30000, 'the sounds in the game directory');
    const t = await b.eval('(function () { var e = performance.getEntriesByType("resource"), r = {};' +
      'e.forEach(function (x) { r[x.name.split("/").pop()] = [x.startTime, x.responseEnd, x.decodedBodySize]; });' +
      'r.first = window.mirdaFirstFrame; return r; })()');
    if (!t['sounds.data'] || t['sounds.data'][0] < t.first) throw new Error('the sounds were asked for before the first frame: ' + JSON.stringify(t));
    if (t['mirda.data'][2] > 1500000) throw new Error('the first data file has ' + t['mirda.data'][2] + ' bytes');
    const want = fs.readFileSync(path.join(args.game, 'MIRDA', 'SOUNDS', 'E15.VOC')).toString('base64');
    await b.page('Network.emulateNetworkConditions', {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    await b.eval('window.mirdaSynced()');
    await b.navigate('about:blank');
    await b.navigate(server.base + 'index.html');
    await b.waitFor('window.mirdaMounted', 15000, 'the game directory');
    const got = await b.eval('(function(){try{var d=FS.readFile(' + JSON.stringify(voc) + '),s="";for(var i=0;i<d.length;i++)s+=String.fromCharCode(d[i]);return btoa(s)}catch(e){return null}})()');
    if (got !== want) throw new Error('the saved sound differs from the default (' + (got ? got.length : got) + ')');
  } finally {
    await b.close();
  }
});

// The server answers with validators: a repeat request with them gets 304 and no body.
test('the server sends validators and answers 304 to a repeat request', async () => {
  const http = require('http');
  const get = (file, headers) => new Promise((resolve, reject) => {
    http.get(server.base + file, {headers}, (r) => {
      let n = 0;
      r.on('data', (d) => { n += d.length; });
      r.on('end', () => resolve({status: r.statusCode, headers: r.headers, bytes: n}));
    }).on('error', reject);
  });
  for (const file of ['mirda.data', 'index.html', 'sw.js']) {
    const first = await get(file, {'Accept-Encoding': 'gzip'});
    if (first.status !== 200 || !first.headers.etag || !first.headers['last-modified'])
      throw new Error(file + ': ' + first.status + ' with ' + JSON.stringify(first.headers));
    const cases = [[{'If-None-Match': first.headers.etag, 'Accept-Encoding': 'gzip'}, 304],
                   [{'If-Modified-Since': first.headers['last-modified']}, 304],
                   [{'If-None-Match': '"other"'}, 200]];
    for (const [h, want] of cases) {
      const again = await get(file, h);
      if (again.status !== want || (want === 304 && again.bytes))
        throw new Error(file + ' with ' + JSON.stringify(h) + ': ' + again.status + ', ' + again.bytes + ' bytes');
    }
  }
});

// Served from a copy of the site that the test changes: a second visit starts without
// the server (the service worker's copy), and a new version of the site replaces the
// old copy.
test('the installed page starts offline and takes a new version', async () => {
  const site = path.join(work, 'site-copy');
  fs.cpSync(args.site, site, {recursive: true});
  const own = await startServer(site);
  const b = await Browser.launch();
  const caches = 'caches.keys().then(function (k) { return k.join(","); })';
  const controlled = 'navigator.serviceWorker.ready.then(function () { return !!navigator.serviceWorker.controller; })';
  try {
    const manifest = JSON.parse(fs.readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
    if (manifest.display !== 'fullscreen' || !manifest.icons.some((i) => i.sizes === '256x256'))
      throw new Error('manifest: ' + JSON.stringify(manifest));
    await b.navigate(own.base + 'index.html');
    await b.waitFor('window.mirdaFirstFrame', 15000, 'the first frame');
    await b.waitFor(controlled, 20000, 'the service worker');
    const first = await b.eval(caches);
    own.proc.kill();
    await new Promise((res) => own.proc.once('exit', res));
    await b.navigate(own.base + 'index.html');
    await b.waitFor('window.mirdaFirstFrame', 15000, 'the first frame without the server');
    // A new version: another index.html and so another worker.
    const again = await startServer(site, own.port);
    try {
      fs.appendFileSync(path.join(site, 'index.html'), '<!-- version 2 -->\n');
      const sw = path.join(site, 'sw.js');
      fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(/var VERSION = '([^']*)'/, "var VERSION = '$1-2'"));
      await b.navigate(again.base + 'index.html');
      await b.waitFor(caches + '.then(function (k) { return k === ' + JSON.stringify(first + '-2') + '; })', 20000,
                      'the new version\'s cache alone (had ' + first + ')');
      await b.navigate(again.base + 'index.html');
      const html = await b.eval('fetch("index.html").then(function (r) { return r.text(); })');
      if (!html.includes('version 2')) throw new Error('the page is still the old version');
    } finally {
      again.proc.kill();
    }
  } finally {
    await b.close();
    own.proc.kill();
  }
});

(async () => {
  let passed = 0, failed = 0;
  try {
    server = await startServer();
    for (const t of tests) {
      if (args.only && !t.name.includes(args.only)) continue;
      const t0 = Date.now();
      try {
        await t.fn();
        passed++;
        console.log('ok   ' + t.name + ' (' + ((Date.now() - t0) / 1000).toFixed(1) + ' s)');
      } catch (e) {
        failed++;
        console.log('FAIL ' + t.name + ': ' + e.message);
      }
    }
  } finally {
    if (server) server.proc.kill();
  }
  console.log(passed + ' passed, ' + failed + ' failed');
  if (!failed) fs.rmSync(work, {recursive: true, force: true});
  process.exit(failed ? 1 : 0);
})();
