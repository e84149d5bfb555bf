#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of the site in headless Chromium on 127.0.0.1 (scripts/web.sh measure):
// transfer size (gzip), time to the first frame (first visit, which fills IndexedDB, and
// a later one), the bytes a first and a later visit download (counted between browser
// and server), CPU of the page waiting at a dialog, and the game speed in timer ticks
// a second.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const net = require('net');
const path = require('path');
const zlib = require('zlib');
const {Browser} = require('./cdp.js');

const site = process.argv[2];
if (!site) { console.error('usage: measure.js SITE_DIR'); process.exit(2); }

function serve() {
  return new Promise((resolve, reject) => {
    const p = spawn('python3', [path.join(__dirname, '..', '..', 'web', 'serve.py'), site, '0'],
                    {stdio: ['ignore', 'pipe', 'inherit']});
    p.stdout.once('data', (d) => {
      const m = /port (\d+)/.exec(String(d));
      if (m) resolve({proc: p, base: 'http://127.0.0.1:' + m[1] + '/'});
      else reject(new Error(String(d)));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A relay in front of the server that counts the bytes going to the browser.
function counter(port) {
  return new Promise((resolve) => {
    const st = {bytes: 0};
    st.srv = net.createServer((c) => {
      const s = net.connect(port, '127.0.0.1');
      s.on('data', (d) => { st.bytes += d.length; });
      c.pipe(s);
      s.pipe(c);
      c.on('error', () => s.destroy());
      s.on('error', () => c.destroy());
    });
    st.srv.listen(0, '127.0.0.1', () => { st.base = 'http://127.0.0.1:' + st.srv.address().port + '/'; resolve(st); });
  });
}
const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];

(async () => {
  let total = 0;
  for (const f of fs.readdirSync(site)) {
    const n = zlib.gzipSync(fs.readFileSync(path.join(site, f)), {level: 9}).length;
    total += n;
    console.log('size  ' + f + ': ' + (n / 1024).toFixed(0) + ' KiB gzip');
  }
  console.log('size  site: ' + (total / 1048576).toFixed(2) + ' MiB gzip');

  const server = await serve();
  const relay = await counter(+/:(\d+)\//.exec(server.base)[1]);
  try {
    const first = [], later = [], bytes = [[], []];
    for (let i = 0; i < 5; i++) {
      const b = await Browser.launch();
      try {
        relay.bytes = 0;
        await b.navigate(relay.base + 'index.html');
        first.push(await b.waitFor('window.mirdaFirstFrame', 15000, 'the first frame'));
        await sleep(3000);  // the sounds and the service worker's copy come after the first frame
        bytes[0].push(relay.bytes);
        await b.navigate('about:blank');
        relay.bytes = 0;
        await b.navigate(relay.base + 'index.html');
        later.push(await b.waitFor('window.mirdaFirstFrame', 15000, 'the first frame'));
        await sleep(3000);
        bytes[1].push(relay.bytes);
      } finally {
        await b.close();
      }
    }
    console.log('first frame, first visit: median ' + median(first).toFixed(0) + ' ms of ' + first.map((x) => x.toFixed(0)).join(', '));
    console.log('first frame, later visit: median ' + median(later).toFixed(0) + ' ms of ' + later.map((x) => x.toFixed(0)).join(', '));
    console.log('downloaded, first visit: median ' + (median(bytes[0]) / 1024).toFixed(0) + ' KiB; later visit: median ' +
                (median(bytes[1]) / 1024).toFixed(0) + ' KiB');

    // Waiting at the program information box of the start, in real time.
    const b = await Browser.launch();
    try {
      await b.navigate(server.base + 'index.html');
      await b.waitFor('window.mirdaFirstFrame', 15000, 'the first frame');
      await sleep(3000);
      await b.page('Performance.enable');
      const get = (m, n) => m.metrics.find((x) => x.name === n).value;
      const m0 = await b.page('Performance.getMetrics');
      const t0 = await b.eval('[performance.now(), window.mirdaTicks()]');
      await sleep(10000);
      const m1 = await b.page('Performance.getMetrics');
      const t1 = await b.eval('[performance.now(), window.mirdaTicks()]');
      const secs = (t1[0] - t0[0]) / 1000;
      const task = (get(m1, 'TaskDuration') - get(m0, 'TaskDuration')) / secs * 100;
      console.log('idle at a dialog: ' + task.toFixed(2) + ' % of a core (page tasks over ' + secs.toFixed(1) + ' s)');
      console.log('game speed: ' + ((t1[1] - t0[1]) / secs).toFixed(2) + ' ticks a second');
    } finally {
      await b.close();
    }
  } finally {
    relay.srv.close();
    server.proc.kill();
  }
})().catch((e) => { console.error(e.message); process.exit(1); });
