// Opens Debian's Chromium with the test extension and sends native messages through its service
// worker to the registered vandu-native-host. Prints one line per reply:
//   <name> <reply as JSON>
// Usage: node run.mjs <extension folder> <user-data folder> <expected extension id> <message JSON>...
// each message argument being NAME=JSON. Exits 1 when the browser or the worker cannot be reached.
import { chromium } from 'playwright-core';

const [extension, userData, expectedId, ...messages] = process.argv.slice(2);
const context = await chromium.launchPersistentContext(userData, {
  executablePath: process.env.VANDU_CHROMIUM || '/usr/bin/chromium',
  headless: false,
  ignoreDefaultArgs: ['--disable-extensions'],
  args: [
    '--headless=new',
    `--disable-extensions-except=${extension}`,
    `--load-extension=${extension}`,
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
  env: process.env,
});
let status = 0;
try {
  let [worker] = context.serviceWorkers();
  if (!worker) worker = await context.waitForEvent('serviceworker', { timeout: 30000 });
  const id = new URL(worker.url()).host;
  if (id !== expectedId) throw new Error(`the extension loaded as ${id}, not ${expectedId}`);
  for (const named of messages) {
    const at = named.indexOf('=');
    const name = named.slice(0, at);
    const message = JSON.parse(named.slice(at + 1));
    const reply = await worker.evaluate(
      (m) => self.send(m).then((r) => ({ reply: r }), (e) => ({ error: String(e && e.message ? e.message : e) })),
      message,
    );
    console.log(`${name} ${reply.error !== undefined ? 'ERROR ' + reply.error : JSON.stringify(reply.reply)}`);
  }
} catch (error) {
  console.error(`e2e: ${error.message}`);
  status = 1;
} finally {
  await context.close();
}
process.exit(status);
