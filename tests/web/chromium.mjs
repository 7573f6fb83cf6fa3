// Debian's headless Chromium for the browser tests, spoken to over its DevTools pipe
// through a transport of our own.
//
// Why our own: Puppeteer numbers the commands of each tab's session from 1, as it
// numbers the browser's own. A command that reaches a session Chromium has just closed
// (a tab or a worker going away under a busy machine) is answered "Session with given
// id not found" without the session's id, so Puppeteer took the answer for the
// browser's own command of the same number, and that command (typically the next
// test's Target.createBrowserContext) failed with it. The transport remembers which
// sessions are waiting for which numbers and hands such an answer back to its session,
// where it fails that session's command as any command to a closed tab fails; the
// browser's own command gets its own answer.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

const SESSION_GONE = 'Session with given id not found';

// The DevTools pipe of a Chromium started with --remote-debugging-pipe: commands go to
// its descriptor 3, answers and events come from its descriptor 4, each message ended
// by a zero byte.
export class PipeTransport {
  constructor(toBrowser, fromBrowser) {
    this.toBrowser = toBrowser;
    this.onmessage = null;
    this.onclose = null;
    this.waiting = new Map();  // command number -> the sessions waiting for an answer to it
    this.gone = new Set();     // sessions Chromium has said are closed
    let held = Buffer.alloc(0);
    fromBrowser.on('data', (chunk) => {
      held = Buffer.concat([held, chunk]);
      for (let end = held.indexOf(0); end !== -1; end = held.indexOf(0)) {
        const text = held.subarray(0, end).toString('utf8');
        held = held.subarray(end + 1);
        this.receive(text);
      }
    });
    fromBrowser.on('close', () => this.onclose?.());
    toBrowser.on('error', () => {});  // a browser that died: its end is seen on the read side
  }

  send(message) {
    const { id, sessionId } = JSON.parse(message);
    if (sessionId && id !== undefined) this.sessionsWaiting(id).push(sessionId);
    this.toBrowser.write(message + '\0');
  }

  receive(text) {
    const message = JSON.parse(text);
    if (message.method === 'Target.detachedFromTarget') this.gone.add(message.params.sessionId);
    if (message.id !== undefined) {
      const sessions = this.waiting.get(message.id);
      if (message.sessionId) {
        this.answered(message.id, sessions, sessions?.indexOf(message.sessionId) ?? -1);
      } else if (sessions?.length && message.error?.message?.startsWith(SESSION_GONE)) {
        const at = Math.max(0, sessions.findIndex((s) => this.gone.has(s)));
        message.sessionId = sessions[at];
        this.answered(message.id, sessions, at);
        text = JSON.stringify(message);
      }
    }
    this.onmessage?.(text);
  }

  sessionsWaiting(id) {
    if (!this.waiting.has(id)) this.waiting.set(id, []);
    return this.waiting.get(id);
  }

  answered(id, sessions, at) {
    if (at < 0) return;
    sessions.splice(at, 1);
    if (!sessions.length) this.waiting.delete(id);
  }

  close() {
    this.toBrowser.end();
  }
}

function chromiumPath() {
  if (process.env.TUMBLE_CHROMIUM) return process.env.TUMBLE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error('no chromium on PATH (set TUMBLE_CHROMIUM)');
}

// Starts Chromium with Puppeteer's own arguments plus `args`, in the profile directory
// `profile` (removed by close()). `browser.pid` is its process; `browser.ended` tells,
// once that has gone, how it ended ("exit code N" or "signal S"); null while it runs.
export async function startChromium(args, profile) {
  const all = [...puppeteer.defaultArgs({ headless: true, args, userDataDir: profile }), '--remote-debugging-pipe'];
  const child = spawn(chromiumPath(), all, { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
  let ended = null;
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => {
    ended = signal ? `signal ${signal}` : `exit code ${code}`;
    resolve();
  }));
  const browser = await puppeteer.connect({ transport: new PipeTransport(child.stdio[3], child.stdio[4]),
                                            defaultViewport: { width: 800, height: 600 } });
  Object.defineProperty(browser, 'ended', { get: () => ended });
  Object.defineProperty(browser, 'pid', { value: child.pid });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    if (!ended) {
      await close().catch(() => {});
      const late = setTimeout(() => child.kill('SIGKILL'), 10000);
      await exited;
      clearTimeout(late);
    }
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}
