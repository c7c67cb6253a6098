// Round trips over the test bridge from the tests' minimal page in Debian's Chromium: a
// synchronous and an asynchronous command, in batches of 20 calls (each sample a batch's mean).
// Usage: node testbridge.mjs <bridge URL> <token> [batches]
import { createRequire } from 'node:module';

const { chromium } = createRequire(new URL('../../app/ui/package.json', import.meta.url))('playwright-core');
const [bridge, token, batchesText] = process.argv.slice(2);
const batches = Number(batchesText || 200);
const browser = await chromium.launch({
  executablePath: process.env.VANDU_CHROMIUM || '/usr/bin/chromium',
  args: [...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []), '--disable-gpu'],
});
const page = await browser.newPage();
await page.goto(`${bridge}index.html?bridge=ws&label=main&token=${token}`);
for (const [what, cmd, args] of [['sync command (media_jobs)', 'media_jobs', {}],
                                 ['async command (item_details)', 'item_details', { id: 'none' }]]) {
  const samples = await page.evaluate(async ([cmd, args, batches]) => {
    await window.bridgeOpen;
    const out = [];
    for (let b = 0; b < batches; b++) {
      const t = performance.now();
      for (let i = 0; i < 20; i++) { try { await invoke(cmd, args); } catch (e) { /* refusals count too */ } }
      out.push((performance.now() - t) / 20);
    }
    return out;
  }, [cmd, args, batches]);
  samples.sort((a, b) => a - b);
  const at = (p) => samples[Math.min(samples.length - 1, Math.floor(p * samples.length))];
  console.log(`test bridge ${what.padEnd(28)} median ${at(0.5).toFixed(3)} ms  p99 ${at(0.99).toFixed(3)} ms`);
}
await browser.close();
