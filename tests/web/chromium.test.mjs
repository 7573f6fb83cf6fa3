// The browser tests' DevTools pipe: an answer that Chromium gives without a session
// ("Session with given id not found", for a command that reached a closed session) goes
// back to the session that sent that command, never to the browser's own command of
// the same number, which waits for its own answer.
import assert from 'node:assert/strict';
import { EventEmitter } from 'node:events';
import { test } from 'node:test';

import { PipeTransport } from './chromium.mjs';

// A transport on fake pipes: what it writes to the browser, and what it hands Puppeteer.
function fixture() {
  const written = [], received = [];
  const toBrowser = Object.assign(new EventEmitter(), { write: (text) => written.push(text), end() {} });
  const fromBrowser = new EventEmitter();
  const transport = new PipeTransport(toBrowser, fromBrowser);
  transport.onmessage = (text) => received.push(JSON.parse(text));
  // The answers as Chromium writes them, `chunk` bytes a read.
  const answerIn = (chunk, ...messages) => {
    const bytes = Buffer.from(messages.map((m) => JSON.stringify(m) + '\0').join(''));
    for (let at = 0; at < bytes.length; at += chunk) fromBrowser.emit('data', bytes.subarray(at, at + chunk));
  };
  return { transport, written, received, answerIn, answer: (...messages) => answerIn(1 << 20, ...messages) };
}

const gone = { code: -32001, message: 'Session with given id not found.' };

test('a closed session\'s late answer goes back to it; the browser\'s command of the same number gets its own', () => {
  const { transport, written, received, answer } = fixture();
  transport.send(JSON.stringify({ id: 7, method: 'Runtime.evaluate', sessionId: 'TAB' }));
  transport.send(JSON.stringify({ id: 7, method: 'Target.createBrowserContext' }));
  assert.equal(written.length, 2);
  answer({ method: 'Target.detachedFromTarget', params: { sessionId: 'TAB' } }, { id: 7, error: gone });
  answer({ id: 7, result: { browserContextId: 'C' } });
  assert.deepEqual(received.slice(1), [{ id: 7, error: gone, sessionId: 'TAB' }, { id: 7, result: { browserContextId: 'C' } }]);
});

test('answers pass as they come: with their session, and without one when no session waits for that number', () => {
  const { transport, received, answer } = fixture();
  transport.send(JSON.stringify({ id: 3, method: 'Page.enable', sessionId: 'A' }));
  answer({ id: 3, sessionId: 'A', result: {} });
  answer({ id: 3, error: gone });  // the browser's own command 3, whatever it was: left as it is
  answer({ id: 4, result: {} });
  assert.deepEqual(received, [{ id: 3, sessionId: 'A', result: {} }, { id: 3, error: gone }, { id: 4, result: {} }]);
});

test('of two sessions waiting on one number, the one Chromium has closed gets the answer; messages split anywhere', () => {
  const { transport, received, answerIn } = fixture();
  transport.send(JSON.stringify({ id: 1, method: 'Runtime.runIfWaitingForDebugger', sessionId: 'LIVE' }));
  transport.send(JSON.stringify({ id: 1, method: 'Runtime.runIfWaitingForDebugger', sessionId: 'WORKER' }));
  answerIn(5, { method: 'Target.detachedFromTarget', params: { sessionId: 'WORKER' } }, { id: 1, error: gone },
           { id: 1, sessionId: 'LIVE', result: { é: 'ü' } });
  assert.deepEqual(received.slice(1), [{ id: 1, error: gone, sessionId: 'WORKER' }, { id: 1, sessionId: 'LIVE', result: { é: 'ü' } }]);
});
