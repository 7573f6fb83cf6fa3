// The ports' contract (platform/core/backend_contract.cpp) on the web port: the page's
// own files with the contract as its program, in Debian's headless Chromium. The same
// expectations run on the headless port and on SDL under Xvfb (ctest BackendContract.*).
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';

import { SITE, launchChromium, serveSite } from './support.mjs';

const CONTRACT_SITE = process.env.TUMBLE_WEB_CONTRACT || path.join(path.dirname(SITE), 'cmake/contract-site');

test('the web port keeps the ports\' contract', async () => {
  const server = await serveSite(CONTRACT_SITE);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    const lines = [];
    const done = new Promise((resolve) => {
      page.on('console', (message) => {
        lines.push(message.text());
        if (message.text().startsWith('contract done')) resolve();
      });
    });
    await page.goto(server.url);
    await Promise.race([done, new Promise((resolve) => setTimeout(resolve, 30000))]);
    assert.ok(lines.includes('contract of the web port'), lines.join('\n'));
    assert.deepEqual(lines.filter((line) => line.startsWith('FAIL')), []);
    assert.ok(lines.includes('contract done 0 failed'), lines.join('\n'));
  } finally {
    await browser.close();
    await server.close();
  }
});
