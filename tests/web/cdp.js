// SPDX-License-Identifier: GPL-3.0-or-later
// A small client of the Chrome DevTools protocol over --remote-debugging-pipe: starts
// Debian's headless Chromium with a profile of its own and drives one page.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const CHROMIUM = process.env.MIRDA_CHROMIUM || '/usr/bin/chromium';

class Browser {
  static async launch(profile) {
    const b = new Browser();
    b.profile = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'mirda-chromium-'));
    b.ownProfile = !profile;
    const args = ['--headless=new', '--remote-debugging-pipe', '--user-data-dir=' + b.profile,
                  '--no-first-run', '--no-default-browser-check', '--disable-gpu',
                  '--disable-extensions', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync', '--mute-audio',
                  '--window-size=1000,800', '--force-device-scale-factor=1', 'about:blank'];
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    b.proc = spawn(CHROMIUM, args, {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
    b.stderr = '';
    b.proc.stderr.on('data', (d) => { b.stderr += d; if (b.stderr.length > 65536) b.stderr = b.stderr.slice(-32768); });
    b.out = b.proc.stdio[3];
    b.in = b.proc.stdio[4];
    b.nextId = 1;
    b.pending = new Map();
    b.listeners = [];
    let buf = Buffer.alloc(0);
    b.in.on('data', (d) => {
      buf = Buffer.concat([buf, d]);
      let z;
      while ((z = buf.indexOf(0)) >= 0) {
        const msg = JSON.parse(buf.slice(0, z).toString('utf8'));
        buf = buf.slice(z + 1);
        if (msg.id && b.pending.has(msg.id)) {
          const {resolve, reject, method} = b.pending.get(msg.id);
          b.pending.delete(msg.id);
          if (msg.error) reject(new Error(method + ': ' + msg.error.message));
          else resolve(msg.result);
        } else if (msg.method) {
          for (const l of b.listeners) l(msg);
        }
      }
    });
    b.exited = new Promise((resolve) => b.proc.on('exit', resolve));
    const targets = await b.send('Target.getTargets');
    const page = targets.targetInfos.find((t) => t.type === 'page');
    const {sessionId} = await b.send('Target.attachToTarget', {targetId: page.targetId, flatten: true});
    b.session = sessionId;
    await b.page('Page.enable');
    await b.page('Runtime.enable');
    b.console = [];
    b.listeners.push((m) => {
      if (m.method === 'Runtime.consoleAPICalled')
        b.console.push(m.params.args.map((a) => a.value !== undefined ? a.value : a.description).join(' '));
      if (m.method === 'Runtime.exceptionThrown')
        b.console.push('exception: ' + JSON.stringify(m.params.exceptionDetails.exception || m.params.exceptionDetails.text));
    });
    return b;
  }

  send(method, params, sessionId) {
    const id = this.nextId++;
    const msg = {id, method, params: params || {}};
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, {resolve, reject, method});
      this.out.write(JSON.stringify(msg) + '\0');
    });
  }

  page(method, params) { return this.send(method, params, this.session); }

  async eval(expression) {
    const r = await this.page('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
    if (r.exceptionDetails) throw new Error('page: ' + (r.exceptionDetails.exception ? r.exceptionDetails.exception.description : r.exceptionDetails.text));
    return r.result.value;
  }

  async navigate(url) {
    const loaded = new Promise((resolve) => {
      const l = (m) => {
        if (m.method === 'Page.loadEventFired') {
          this.listeners.splice(this.listeners.indexOf(l), 1);
          resolve();
        }
      };
      this.listeners.push(l);
    });
    await this.page('Page.navigate', {url});
    await loaded;
  }

  // Polls `expression` until it is truthy; fails after `ms` milliseconds.
  async waitFor(expression, ms, what) {
    const end = Date.now() + ms;
    for (;;) {
      const v = await this.eval(expression);
      if (v) return v;
      if (Date.now() > end)
        throw new Error('timed out waiting for ' + (what || expression) + '\nconsole:\n' + this.console.join('\n'));
      await new Promise((r) => setTimeout(r, 25));
    }
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
    } catch (e) { /* already gone */ }
    await Promise.race([this.exited, new Promise((r) => setTimeout(r, 5000))]);
    if (this.proc.exitCode === null) this.proc.kill('SIGKILL');
    if (this.ownProfile) fs.rmSync(this.profile, {recursive: true, force: true});
  }
}

module.exports = {Browser};
