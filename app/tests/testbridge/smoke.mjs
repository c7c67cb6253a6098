// Drives the tests' minimal page in Debian's Chromium over the test bridge: bootstrap, import a
// list naming one file, start it, and follow its "core" events until it completes. Prints one
// JSON line with what the page saw. The download starts under the program's speed limiter, which
// the page turns off once progress events have shown the count rise: a server may send the whole
// file within a pass or two, so only a held pace makes a rise certain, however few progress passes
// a loaded machine gets. With "until-progress" (no limiter) it stops at the first progress of the
// download (which goes on) and prints its id.
// Usage: node smoke.mjs <bridge URL> <token> <list file> [until-progress]
import { createRequire } from 'node:module';

import { launchBrowser } from '../../../testing/gui/bridge_windows.mjs';

// playwright-core comes from the pages' package (app/ui), installed by `npm ci` there.
const { chromium } = createRequire(new URL('../../ui/package.json', import.meta.url))('playwright-core');

const [bridge, token, list, mode] = process.argv.slice(2);
const browser = await launchBrowser(chromium);
let status = 0;
try {
  const page = await browser.newPage();
  page.on('console', (message) => console.error(`page: ${message.text()}`));
  await page.goto(`${bridge}index.html?bridge=ws&label=main&token=${token}`);
  const seen = await page.evaluate(async ([listFile, untilProgress]) => {
    const events = [];
    let wake = () => {};
    window.__VANDU__.listen('core', (event) => { events.push(event); wake(); });
    const until = async (test) => {
      for (;;) {
        const found = events.find(test);
        if (found) return found;
        await new Promise((resolve) => { wake = resolve; });
      }
    };
    const boot = await invoke('bootstrap');
    const added = await invoke('import_list', { path: listFile });
    const addedEvent = await until((e) => e.type === 'itemsAdded' && e.payload.length > 0);
    const id = addedEvent.payload[0].id;
    const ended = (e) => (e.type === 'completed' || e.type === 'failed') && e.payload.id === id;
    const counted = (e) => e.type === 'progress' && e.payload.find((p) => p.id === id)?.downloaded;
    if (!untilProgress) {
      await invoke('update_settings', { patch: { downloads: { speedLimit: 1048576, speedLimiterEnabled: true } } });
    }
    await invoke('start_items', { ids: [id] });
    if (untilProgress) {
      const moving = await until((e) => counted(e) > 0);
      return { id, downloaded: counted(moving) };
    }
    // At the held pace the file takes about a minute: the count rises long before its end.
    const first = await until((e) => counted(e) > 0 || ended(e));
    const risen = ended(first) ? first : await until((e) => counted(e) > counted(first) || ended(e));
    if (!ended(risen) && (await invoke('toggle_speed_limiter')) !== false) throw new Error('the speed limiter stayed on');
    const done = await until(ended);
    const downloaded = [];
    for (const e of events) {
      if (e.type !== 'progress') continue;
      for (const p of e.payload) if (p.id === id) downloaded.push(p.downloaded);
    }
    return { version: boot.version, added, id, outcome: done.type, error: done.payload.error ?? null,
             saveDir: done.payload.saveDir, fileName: done.payload.fileName, downloaded };
  }, [list, mode === 'until-progress']);
  console.log(JSON.stringify(seen));
} catch (error) {
  console.error(`smoke: ${error.message}`);
  status = 1;
} finally {
  await browser.close();
}
process.exit(status);
