// The shipped extension in Debian's Chromium against the real program: the program's own
// start-up registration (the host of its build, no VANDU_EXTENSION_IDS), a page served by nginx
// with a link to a 50 MB file, and real clicks (CDP mouse events). A plain click opens the capture
// window, whose "Start download" lands the file whole while Chromium keeps no copy; the same click
// with the bypass key held, or with capture switched off, leaves the download to Chromium. A page
// that plays an HLS stream gets the "Download with Vandu" button, whose click offers the stream;
// the page's links from the context menu open the batch window. The status bar says "Browser not
// connected" before the extension's hello and "Browser connected" after it, and the guide's "Load
// unpacked" names the extension's real Chromium build. VANDU_SHOTS, when set, names a folder for
// screenshots of the guide, the status bar and the capture window.

import { spawn, type ChildProcess } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, realpathSync, writeFileSync } from 'node:fs';
import { readFile, readdir, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { chromium, type BrowserContext, type Page, type Worker } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { invokeIn, programPath, startBackend, type Backend } from './support/backend';
import { chromiumPath, openBrowser } from './support/chromium';
import { distDir } from './support/page_server';
import { startNginx, type Nginx } from './support/nginx';

const extensionDir = new URL('../../../extension/build/chromium', import.meta.url).pathname;
const EXTENSION_ID = 'lchglfplihhodilfaobddiokoabimlfk';
const shots = process.env.VANDU_SHOTS ?? '';
const FILE_SIZE = 50 * 1024 * 1024;

// What the tests call in the extension's worker (evaluated there, where `chrome` is the API).
declare const chrome: {
  downloads: { search(query: object): Promise<{ url: string; state: string; exists: boolean }[]>; erase(query: object): Promise<unknown> };
  tabs: { query(query: object): Promise<unknown[]> };
};

type WindowFrame = { window: string; label: string; route: string };

// The test bridge's control socket: every window the program opens, shows, hides or closes.
function watchWindows(backend: Backend) {
  const frames: WindowFrame[] = [];
  const origin = new URL(backend.origin);
  const Client = WebSocket as unknown as new (url: string, init: { headers: Record<string, string> }) => WebSocket;
  const socket = new Client(`ws://${origin.host}/control?token=${backend.token}`, { headers: { Origin: origin.origin } });
  socket.addEventListener('message', (m) => {
    const data = m.data as unknown;
    const text = typeof data === 'string' ? Promise.resolve(data) : (data as Blob).text();
    void text.then((t) => frames.push(JSON.parse(t) as WindowFrame));
  });
  return {
    opened: (prefix: string, after: number) => frames.slice(after).find((f) => f.window === 'opened' && f.route.replace(/^[#/]+/, '').startsWith(prefix)),
    count: () => frames.length,
    frames,
    close: () => socket.close(),
  };
}

// Kills what is left of a process group and waits, at most 10 s, until none of it remains.
async function endProcessGroup(pid: number): Promise<void> {
  const alive = () => {
    try {
      process.kill(-pid, 0);
      return true;
    } catch {
      return false;
    }
  };
  if (alive()) process.kill(-pid, 'SIGKILL');
  for (let waited = 0; alive() && waited < 10_000; waited += 50) await new Promise((resolve) => setTimeout(resolve, 50));
}

describe.skipIf(!programPath || !existsSync(join(extensionDir, 'manifest.json')))('the extension in Chromium against the real program', () => {
  let backend: Backend;
  let nginx: Nginx;
  let context: BrowserContext;
  let worker: Worker;
  let windows: ReturnType<typeof watchWindows>;
  let served = '';
  let downloads = '';
  let browserProcess: ChildProcess | null = null;

  const keyLink = () => join(backend.work, 'home', '.config', 'chromium', 'NativeMessagingHosts', 'com.quorvale.vandu.json');
  const shot = async (page: Page, name: string, selector?: string) => {
    if (!shots) return;
    mkdirSync(shots, { recursive: true });
    if (selector) await page.locator(selector).first().screenshot({ path: join(shots, name), animations: 'disabled' });
    else await page.screenshot({ path: join(shots, name), animations: 'disabled' });
  };
  // Chromium's own downloads, as its extension API lists them.
  const browserDownloads = () =>
    worker.evaluate(() => chrome.downloads.search({}).then((items) => items.map((i) => ({ url: i.url, state: i.state, exists: i.exists }))));

  beforeAll(async () => {
    nginx = await startNginx();
    const data = randomBytes(FILE_SIZE);
    served = createHash('sha256').update(data).digest('hex');
    await writeFile(join(nginx.root, 'big.zip'), data);
    await writeFile(join(nginx.root, 'page.html'),
      '<!doctype html><title>Files</title><body style="margin:40px;font:16px sans-serif">' +
      '<p><a id="big" href="/big.zip">The big archive</a></p><p><a href="/other.pdf">A paper</a> <a href="/third.iso">An image</a></p></body>');
    await writeFile(join(nginx.root, 'master.m3u8'),
      '#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360\nlow.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=2000000,RESOLUTION=1280x720\nhigh.m3u8\n');
    await writeFile(join(nginx.root, 'stream.html'),
      '<!doctype html><title>A stream</title><body><p>Playing</p><script>fetch("/master.m3u8").then((r) => r.text())</script></body>');
    // Chromium has run on this account: its own folder exists before the program starts.
    backend = await startBackend((work) => {
      mkdirSync(join(work, 'home', '.config', 'chromium'), { recursive: true });
      writeFileSync(join(work, 'home', '.config', 'chromium', 'Local State'), '{}');
      return {};
    }, programPath, ['--test-bridge-endpoint']);
    downloads = join(backend.work, 'home', 'Downloads');
    windows = watchWindows(backend);
  });

  afterAll(async () => {
    windows?.close();
    await context?.browser()?.close();
    if (browserProcess && browserProcess.exitCode === null) {
      const ended = new Promise((resolve) => browserProcess!.once('exit', resolve));
      browserProcess.kill('SIGTERM');
      await ended;
    }
    // Its helper processes can outlive it for a moment and still write into the profile, which
    // the back end's close removes: they end with their group first.
    if (browserProcess?.pid) await endProcessGroup(browserProcess.pid);
    await backend?.close();
    await nginx?.close();
  });

  // Chromium started here, with its own download folder (the home's Downloads); Playwright
  // attaches over the DevTools protocol.
  async function launchChromium(): Promise<BrowserContext> {
    const home = join(backend.work, 'home');
    browserProcess = spawn(chromiumPath, [
      `--user-data-dir=${join(home, '.config', 'chromium')}`, '--headless=new', '--remote-debugging-port=0',
      `--disable-extensions-except=${extensionDir}`, `--load-extension=${extensionDir}`, '--disable-gpu', '--no-sandbox',
      '--no-first-run', '--no-default-browser-check', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--window-size=1000,700', 'about:blank',
    ], { env: { ...process.env, HOME: home, NUVEX_DATA_DIR: join(backend.work, 'data') }, stdio: ['ignore', 'ignore', 'pipe'], detached: true });
    let output = '';
    const address = await new Promise<string>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`Chromium gave no DevTools address in 60 s:\n${output}`)), 60_000);
      browserProcess!.stderr!.on('data', (chunk: Buffer) => {
        output += chunk.toString();
        const found = /DevTools listening on (ws:\/\/\S+)/.exec(output);
        if (found) {
          clearTimeout(timer);
          resolve(found[1]!);
        }
      });
      browserProcess!.once('exit', (code) => reject(new Error(`Chromium ended (${code}):\n${output}`)));
    });
    const browser = await chromium.connectOverCDP(address);
    // Playwright takes the downloads over on attaching too: given back to Chromium, which lets its
    // extensions see them.
    const session = await browser.newBrowserCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'default' });
    return browser.contexts()[0]!;
  }

  async function statusBarText(page: Page): Promise<string> {
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('.status-bar__browser').waitFor();
    return (await page.locator('.status-bar__browser .status-bar__text').textContent()) ?? '';
  }

  test('the start-up registration names the host of the build, for Chromium, with the built-in id', async () => {
    await expect.poll(() => existsSync(keyLink()), { timeout: 60_000 }).toBe(true);
    const manifest = JSON.parse(await readFile(keyLink(), 'utf8')) as { path: string; allowed_origins: string[] };
    expect(manifest.allowed_origins).toContain(`chrome-extension://${EXTENSION_ID}/`);
    expect(existsSync(manifest.path)).toBe(true);
    expect(manifest.path.endsWith('/vandu-native-host')).toBe(true);
    expect(existsSync(join(backend.work, 'home', '.config', 'google-chrome'))).toBe(false);
    // The host of the build lies elsewhere than the program: app-path names the program to start.
    expect((await readFile(join(backend.work, 'data', 'app-path'), 'utf8')).trim()).toBe(realpathSync(programPath));
  });

  // The first-run guide at its set-up page for Chromium.
  async function guideSetupPage(page: Page) {
    await page.setViewportSize({ width: 1200, height: 860 });
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('.sidebar').waitFor();
    await invokeIn(page, 'update_settings', { patch: { onboardingDone: false, preferredBrowser: 'chromium' } });
    await page.reload();
    await page.locator('.guide').first().waitFor();
    await page.locator('.guide [data-forward]').click();
    await expect.poll(() => page.locator('.guide [data-forward]').isEnabled(), { timeout: 30_000 }).toBe(true);
    await page.locator('.guide [data-forward]').click();
    await page.locator('.guide__body[data-page="2"]').waitFor();
  }
  const guideDone = (page: Page) => invokeIn(page, 'update_settings', { patch: { onboardingDone: true } });

  test('before the extension said hello: "Browser not connected", and the guide names the real Chromium build', async () => {
    const browser = await openBrowser();
    try {
      const page = await browser.newPage();
      await page.setViewportSize({ width: 1200, height: 760 });
      expect(await statusBarText(page)).toBe('Browser not connected');
      await shot(page, 'statusbar-before.png', '.status-bar');
      await guideSetupPage(page);
      await expect.poll(() => page.locator('.bsteps__path').first().textContent(), { timeout: 30_000 }).toBe(realpathSync(extensionDir));
      expect(await page.locator('.guide').first().textContent()).toContain('Load unpacked');
      await page.locator('.bsteps__path').first().waitFor({ state: 'visible' });
      await shot(page, 'guide.png');
      await guideDone(page);
    } finally {
      await browser.close();
    }
  });

  test('Chromium loads the extension with the built-in id; after its hello the status bar and the guide say connected', async () => {
    // For the test without the program: the host (which reads app-path when it starts, with
    // Chromium; the guide's repair writes it anew) starts the program on a test bridge of its own,
    // which writes its address to a file.
    const launcher = join(backend.work, 'vandu-launcher');
    await writeFile(launcher, `#!/bin/sh\nexec '${programPath}' --test-bridge=127.0.0.1:0 --test-bridge-endpoint --pages '${distDir}' >'${join(backend.work, 'started-bridge.out')}' 2>&1\n`, { mode: 0o755 });
    await writeFile(join(backend.work, 'data', 'app-path'), launcher);
    context = await launchChromium();
    worker = context.serviceWorkers()[0] ?? (await context.waitForEvent('serviceworker', { timeout: 30_000 }));
    expect(new URL(worker.url()).host).toBe(EXTENSION_ID);
    // The hello's settings arrive in the worker.
    await expect.poll(() => worker.evaluate(() => (globalThis as unknown as { vandu: { settings(): unknown } }).vandu.settings() !== null), { timeout: 30_000 }).toBe(true);

    const page = await context.newPage();
    await page.setViewportSize({ width: 1200, height: 760 });
    await expect.poll(() => statusBarText(page), { timeout: 30_000 }).toBe('Browser connected');
    await shot(page, 'statusbar-after.png', '.status-bar');
    await guideSetupPage(page);
    await expect.poll(() => page.locator('.guide__connected').count(), { timeout: 30_000 }).toBe(1);
    expect(await page.locator('.guide__connected').textContent()).toContain('Connected!');
    await shot(page, 'guide-connected.png');
    await guideDone(page);
    await page.close();
  });

  test('a real click on the link opens the capture window; "Start download" lands the file and Chromium keeps no copy', async () => {
    const page = await context.newPage();
    await page.goto(nginx.url('/page.html'));
    const before = windows.count();
    await page.locator('#big').click();
    await expect.poll(() => windows.opened('capture/', before), { timeout: 30_000 }).toBeTruthy();
    const frame = windows.opened('capture/', before)!;
    const capture = await context.newPage();
    await capture.setViewportSize({ width: 720, height: 560 });
    await capture.goto(backend.pageUrl(frame.label, `#${frame.route.replace(/^#/, '')}`));
    await capture.locator('[data-view="capture"]').waitFor();
    await expect.poll(() => capture.locator('.capture-badge').first().textContent(), { timeout: 30_000 }).toBe('Resumable');
    await shot(capture, 'capture.png');
    await capture.getByRole('button', { name: 'Start download' }).click();
    // The item the capture became, and its file once it is complete.
    const main = await context.newPage();
    await main.goto(backend.pageUrl('main', '#/'));
    await main.locator('.sidebar').waitFor();
    type Item = { url: string; saveDir: string; fileName: string; status: string };
    const item = async () => ((await invokeIn(main, 'bootstrap')) as { items: Item[] }).items.find((i) => i.url === nginx.url('/big.zip'));
    await expect.poll(async () => (await item())?.status, { timeout: 60_000 }).toBe('completed');
    const done = (await item())!;
    const landed = join(done.saveDir, done.fileName);
    expect(landed.startsWith(downloads)).toBe(true);
    expect((await stat(landed)).size).toBe(FILE_SIZE);
    expect(createHash('sha256').update(await readFile(landed)).digest('hex')).toBe(served);
    await main.close();
    expect((await browserDownloads()).filter((d) => d.state === 'complete')).toEqual([]);
    await page.close();
  });

  test('the same click with the bypass key held downloads in Chromium', async () => {
    const page = await context.newPage();
    await page.goto(nginx.url('/page.html'));
    const before = windows.count();
    await page.locator('#big').click({ modifiers: ['Alt'] });
    await expect.poll(async () => (await browserDownloads()).filter((d) => d.url.endsWith('/big.zip') && d.state === 'complete').length, { timeout: 60_000 }).toBe(1);
    expect(windows.opened('capture/', before)).toBeUndefined();
    await worker.evaluate(() => chrome.downloads.erase({}));
    await page.close();
  });

  test('with capture off in the settings the click leaves the download to Chromium', async () => {
    const page = await context.newPage();
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('.sidebar').waitFor();
    const { settings } = (await invokeIn(page, 'bootstrap')) as { settings: { capture: Record<string, unknown> } };
    await invokeIn(page, 'update_settings', { patch: { capture: { ...settings.capture, enabled: false } } });
    await worker.evaluate(() => (globalThis as unknown as { vandu: { hello(launch: boolean): Promise<unknown> } }).vandu.hello(false));
    await page.goto(nginx.url('/page.html'));
    const before = windows.count();
    await page.locator('#big').click();
    await expect.poll(async () => (await browserDownloads()).filter((d) => d.url.endsWith('/big.zip') && d.state === 'complete').length, { timeout: 60_000 }).toBe(1);
    expect(windows.opened('capture/', before)).toBeUndefined();
    await worker.evaluate(() => chrome.downloads.erase({}));
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('.sidebar').waitFor();
    await invokeIn(page, 'update_settings', { patch: { capture: { ...settings.capture, enabled: true } } });
    await worker.evaluate(() => (globalThis as unknown as { vandu: { hello(launch: boolean): Promise<unknown> } }).vandu.hello(false));
    await page.close();
  });

  test('a page that plays an HLS stream gets the button, whose click offers the stream', async () => {
    const page = await context.newPage();
    await page.goto(nginx.url('/stream.html'));
    const button = page.locator('[data-vandu-button]').locator('button');
    await button.waitFor({ timeout: 30_000 });
    const before = windows.count();
    await button.click();
    // The capture window is on by default: the stream's manifest becomes a pending capture.
    await expect.poll(() => windows.opened('capture/', before), { timeout: 30_000 }).toBeTruthy();
    const main = await context.newPage();
    await main.goto(backend.pageUrl('main', '#/'));
    await main.locator('.sidebar').waitFor();
    const boot = (await invokeIn(main, 'bootstrap')) as { captures: { id: string; url: string }[] };
    const frame = windows.opened('capture/', before)!;
    expect(boot.captures.find((c) => frame.route.endsWith(c.id))?.url).toBe(nginx.url('/master.m3u8'));
    await main.close();
    await page.close();
  });

  test("the page's links from the context menu open the batch window", async () => {
    const page = await context.newPage();
    await page.goto(nginx.url('/page.html'));
    const before = windows.count();
    const reply = await worker.evaluate(async (url) => {
      const [tab] = await chrome.tabs.query({ url });
      const v = (globalThis as unknown as { vandu: { menuClicked(info: object, tab: unknown): Promise<unknown> } }).vandu;
      return v.menuClicked({ menuItemId: 'vandu-page-links', editable: false, pageUrl: url }, tab);
    }, nginx.url('/page.html'));
    expect(reply).toMatchObject({ ok: true, accepted: true, count: 3 });
    await expect.poll(() => windows.opened('batch', before), { timeout: 30_000 }).toBeTruthy();
    await page.close();
  });

  test('with the program not running, the host starts it from app-path and the capture window appears', async () => {
    await backend.stop();
    windows.close();
    await expect.poll(() => existsSync(join(backend.work, 'data', 'ipc.json')), { timeout: 30_000 }).toBe(false);
    // The program the host starts (with --background): the same program on a test bridge of its
    // own, which writes its address where the test reads it.
    const started = join(backend.work, 'started-bridge.out');

    const page = await context.newPage();
    await page.goto(nginx.url('/page.html'));
    await page.locator('#big').click();
    await expect.poll(() => readFile(started, 'utf8').catch(() => ''), { timeout: 60_000 }).toMatch(/test-bridge http:\/\/127\.0\.0\.1:\d+\/ token [0-9a-f]+/);
    const found = /test-bridge (http:\/\/127\.0\.0\.1:\d+\/) token ([0-9a-f]+)/.exec(await readFile(started, 'utf8'))!;
    const relaunched = watchWindows({ ...backend, origin: found[1]!, token: found[2]! });
    try {
      // On a failure, what the host and the started program logged say which step fell through.
      const logs = async () => {
        const read = (name: string) => readFile(join(backend.work, 'data', 'logs', name), 'utf8').catch(() => `(no ${name})`);
        const program = (await readdir(join(backend.work, 'data', 'logs')).catch(() => [] as string[])).filter((f) => f.startsWith('vandu.'));
        return [await read('native-host.log'), ...(await Promise.all(program.map(read)))].join('\n----\n');
      };
      try {
        await expect.poll(() => relaunched.opened('capture/', 0), { timeout: 30_000, message: 'no capture window' }).toBeTruthy();
      } catch (error) {
        throw new Error(`${String(error)}\n${await logs()}\nwindows: ${JSON.stringify(relaunched.frames)}`);
      }
      expect(await readFile(join(backend.work, 'data', 'logs', 'native-host.log'), 'utf8')).toMatch(/launched .*vandu-launcher.* --background/);
      expect((await browserDownloads()).filter((d) => d.url.endsWith('/big.zip') && d.state === 'complete')).toEqual([]);
    } finally {
      relaunched.close();
      const pid = Number(JSON.parse(await readFile(join(backend.work, 'data', 'ipc.json'), 'utf8').catch(() => '{}')).pid);
      if (pid > 0) process.kill(pid, 'SIGTERM');
      await expect.poll(() => existsSync(join(backend.work, 'data', 'ipc.json')), { timeout: 30_000 }).toBe(false);
    }
    await page.close();
  });
});
