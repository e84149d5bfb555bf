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
    b.tab = await Tab.attach(b, page.targetId);
    b.session = b.tab.session;
    b.console = b.tab.console;
    return b;
  }

  // Another tab of the same profile.
  async openTab() {
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
    return Tab.attach(this, targetId);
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

  page(method, params) { return this.tab.page(method, params); }
  eval(expression) { return this.tab.eval(expression); }
  navigate(url) { return this.tab.navigate(url); }
  waitFor(expression, ms, what) { return this.tab.waitFor(expression, ms, what); }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
    } catch (e) { /* already gone */ }
    await Promise.race([this.exited, new Promise((r) => setTimeout(r, 5000))]);
    if (this.proc.exitCode === null) this.proc.kill('SIGKILL');
    if (this.ownProfile) fs.rmSync(this.profile, {recursive: true, force: true});
  }
}

// One page of the browser: its session, its console.
class Tab {
  static async attach(browser, targetId) {
    const t = new Tab();
    t.browser = browser;
    t.targetId = targetId;
    t.session = (await browser.send('Target.attachToTarget', {targetId, flatten: true})).sessionId;
    t.console = [];
    browser.listeners.push((m) => {
      if (m.sessionId !== t.session) return;
      if (m.method === 'Runtime.consoleAPICalled')
        t.console.push(m.params.args.map((a) => a.value !== undefined ? a.value : a.description).join(' '));
      if (m.method === 'Runtime.exceptionThrown')
        t.console.push('exception: ' + JSON.stringify(m.params.exceptionDetails.exception || m.params.exceptionDetails.text));
    });
    await t.page('Page.enable');
    await t.page('Runtime.enable');
    return t;
  }

  page(method, params) { return this.browser.send(method, params, this.session); }

  // Closes the tab as a player would (the page gets its pagehide).
  close() { return this.browser.send('Target.closeTarget', {targetId: this.targetId}); }

  async eval(expression) {
    const r = await this.page('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
    if (r.exceptionDetails) throw new Error('page: ' + (r.exceptionDetails.exception ? r.exceptionDetails.exception.description : r.exceptionDetails.text));
    return r.result.value;
  }

  async navigate(url) {
    const loaded = new Promise((resolve) => {
      const l = (m) => {
        if (m.method === 'Page.loadEventFired' && m.sessionId === this.session) {
          this.browser.listeners.splice(this.browser.listeners.indexOf(l), 1);
          resolve();
        }
      };
      this.browser.listeners.push(l);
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

}

module.exports = {Browser};
