// The window manager over the test bridge, in Debian's Chromium: a page per virtual window.
// open_tools opens one tools window at /tools/convert; a second call opens none and hands the
// request to that page as "tools-request"; plugin:dialog|open answers the queued path.
// Prints one JSON line with what was seen.
// Usage: node windows.mjs <bridge URL> <token>
import { createRequire } from 'node:module';

import { followWindows, launchBrowser } from '../../../testing/gui/bridge_windows.mjs';

const { chromium } = createRequire(new URL('../../ui/package.json', import.meta.url))('playwright-core');

const [url, token] = process.argv.slice(2);
const browser = await launchBrowser(chromium);
let status = 0;
try {
  const windows = await followWindows(browser, {
    url, token, onPage: (page, label) => page.on('console', (m) => console.error(`${label}: ${m.text()}`)),
  });
  const main = await windows.page('main');
  await main.waitForFunction(() => typeof window.invoke === 'function');
  const request = { tab: 'convert', paths: [] };
  await main.evaluate((r) => invoke('open_tools', { request: r }), request);
  const opened = await windows.until((f) => f.window === 'opened' && f.label === 'tools');
  const tools = await windows.page('tools');
  await tools.waitForFunction(() => window.__VANDU__ && typeof window.invoke === 'function');
  const hash = await tools.evaluate(() => location.hash);
  // The tools page listens, then the second request comes.
  await tools.evaluate(() => {
    window.toolsRequests = [];
    window.__VANDU__.listen('tools-request', (payload) => window.toolsRequests.push(payload));
    return window.bridgeOpen;
  });
  await main.evaluate(() => invoke('open_tools', { request: { tab: 'shrink', paths: ['/tmp/a.mp4'] } }));
  await tools.waitForFunction(() => window.toolsRequests.length > 0);
  const handed = await tools.evaluate(() => window.toolsRequests);

  await windows.queueDialog('/tmp/picked.torrent');  // also: every earlier frame has come
  const toolsOpened = windows.frames.filter((f) => f.window === 'opened' && f.label === 'tools').length;
  const picked = await main.evaluate(() => invoke('plugin:dialog|open', { filters: [{ name: 'Torrents', extensions: ['torrent'] }] }));
  const cancelled = await main.evaluate(() => invoke('plugin:dialog|open', {}));

  console.log(JSON.stringify({ opened, hash, toolsOpened, handed, picked, cancelled }));
  await windows.close();
} catch (error) {
  console.error(`windows: ${error.message}`);
  status = 1;
} finally {
  await browser.close();
}
process.exit(status);
