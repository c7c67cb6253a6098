// The model window against the real back end through the program's test bridge, the hub's
// stand-in as the endpoint and nginx as the storage host its download links lead to: the GGUF
// repository with its suggested version, a file on disk leaving the selection, "Download" queueing
// into "Hugging Face" and the files arriving with their sha256 checked, the private repository
// after the token card's Save, the gated one without a token, and a closed endpoint. Screenshots,
// light and dark, go to e2e/screenshots/.

import { createHash } from 'node:crypto';
import { mkdirSync } from 'node:fs';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { followWindows, type BridgeWindows } from '../../../testing/gui/bridge_windows.mjs';
import type { DownloadItem } from '../shell/records/generated';
import { invokeIn, programPath, startBackend, type Backend } from './support/backend';
import { openBrowser, type OpenBrowser } from './support/chromium';
import { hubToken, startHub, type Hub } from './support/hub';
import { freePort, startNginx, type Nginx } from './support/nginx';
import { uiDir } from './support/page_server';
import { closedBy as closeWindowBy, openSourceWindow } from './support/source_windows';

const bound = { timeout: 60_000 };
const sha256 = (bytes: Buffer) => createHash('sha256').update(bytes).digest('hex');
const NETWORK_TEXT = 'Couldn’t reach Hugging Face. Check the connection, or the server in Settings › AI models.';

describe.skipIf(!programPath)('the model window against the real back end', () => {
  let backend: Backend, browser: OpenBrowser, storage: Nginx, hub: Hub, windows: BridgeWindows, main: Page;
  let models = '';

  beforeAll(async () => {
    [backend, browser, storage] = await Promise.all([startBackend(), openBrowser(), startNginx()]);
    hub = await startHub(storage);
    windows = await followWindows(browser.browser, { url: backend.origin, token: backend.token });
    main = await windows.page('main');
    await main.locator('[data-view="main"]').waitFor(bound);
    models = join(backend.work, 'models');
    await invokeIn(main, 'update_settings', {
      patch: { general: { pulse: false, showCompletionDialog: false }, huggingFace: { endpoint: hub.endpoint, folder: models } },
    });
  }, 120_000);

  afterAll(async () => {
    await windows?.close();
    await browser?.close();
    await backend?.close();
    await hub?.close();
    await storage?.close();
  });

  const setTheme = (theme: 'light' | 'dark') => invokeIn(main, 'update_settings', { patch: { appearance: { theme } } });
  async function shot(page: Page, name: string): Promise<void> {
    const shots = join(uiDir, 'e2e', 'screenshots');
    mkdirSync(shots, { recursive: true });
    await page.mouse.move(2, 2);
    await page.screenshot({ path: join(shots, name) });
  }

  const openModel = (source: string) => openSourceWindow(windows, main, 'model', source, { width: 760, height: 680 });
  const closedBy = (label: string, step: () => Promise<void>) => closeWindowBy(windows, label, step);
  const downloadButton = (page: Page) => page.getByRole('button', { name: 'Download', exact: true });

  // The items of a repository's folder once all of them are completed.
  async function completedIn(folder: string, count: number): Promise<DownloadItem[]> {
    const items = await main.waitForFunction(([dir, n]) => {
      const found = Object.values(window.__vanduItemStore!.getState().items).filter((i) => i.saveDir.startsWith(dir as string));
      return found.length === n && found.every((i) => i.status === 'completed') ? found : null;
    }, [folder, count] as const, bound);
    return (await items.jsonValue()) as DownloadItem[];
  }
  const hubQueueId = () =>
    main.evaluate(() => window.__vanduItemStore!.getState().queues.find((q) => q.name === 'Hugging Face')?.id ?? null);
  const storedBytes = (repo: string, path: string) => readFile(join(storage.root, 'models', repo, path));
  const storageLines = async (repo: string) => (await storage.log()).split('\n').filter((line) => line.includes(`/models/${repo}/`));

  test('without a source the hub\'s trending list shows; a search lists its hits and one opens', async () => {
    const { page, label } = await openModel('');
    await page.getByText('Trending on Hugging Face').waitFor(bound);
    // The hits without an owner, or without an id, are left out.
    await expect.poll(() => page.locator('.model-hit__id').allTextContents()).toEqual(['acme/tiny-llama-GGUF', 'acme/plain-bert', 'acme/upper-tag']);
    for (const theme of ['light', 'dark'] as const) {
      await setTheme(theme);
      await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);
      await shot(page, `model-backend-trending-${theme}.png`);
    }
    await page.getByLabel('Model', { exact: true }).fill(' llama 3 ');
    await page.getByRole('heading', { name: 'Models' }).waitFor(bound);
    await expect.poll(() => page.locator('.model-hit__id').allTextContents(), bound).toEqual(['acme/tiny-llama-GGUF', 'acme/upper-tag']);
    await expect.poll(async () => (await hub.requests()).some((r) => r.path.startsWith('/api/models?') && r.path.includes('search=llama%203'))).toBe(true);
    await page.locator('.model-hit', { hasText: 'acme/tiny-llama-GGUF' }).click();
    await page.getByRole('radio', { name: /Q4_K_M/ }).waitFor(bound);
    await closedBy(label, () => page.getByRole('button', { name: 'Cancel' }).click());
  });

  test('the gated repository without a token disables every download control', async () => {
    const { page, label } = await openModel('acme/gated-model');
    await page.getByLabel('Access token').waitFor(bound);
    await page.getByRole('alert').waitFor(bound);
    expect(await downloadButton(page).isDisabled()).toBe(true);
    expect(await page.getByRole('button', { name: 'Download later' }).isDisabled()).toBe(true);
    expect(await page.getByRole('button', { name: 'More start options' }).isDisabled()).toBe(true);
    for (const theme of ['light', 'dark'] as const) {
      await setTheme(theme);
      await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);
      await shot(page, `model-backend-gated-${theme}.png`);
    }
    await closedBy(label, () => page.getByRole('button', { name: 'Cancel' }).click());
  });

  test('the GGUF repository opens with Q4_K_M starred; "Download" queues into "Hugging Face" and the files arrive checked', async () => {
    const repo = 'acme/tiny-llama-GGUF';
    const folder = join(models, repo);
    // The projector is on the disk already, at its full length.
    const projector = 'mmproj-tiny-llama-f16.gguf';
    await mkdir(folder, { recursive: true });
    await writeFile(join(folder, projector), await storedBytes(repo, projector));

    const { page, label } = await openModel(repo);
    const chosen = page.getByRole('radio', { name: /Q4_K_M/ });
    await chosen.waitFor(bound);
    await expect.poll(() => chosen.getAttribute('aria-checked')).toBe('true');
    expect(await chosen.textContent()).toContain('★');
    expect(await page.getByRole('radio', { name: /Q8_0/ }).textContent()).not.toContain('★');
    const projectorRow = page.locator('.add-tree-row', { hasText: projector });
    await expect.poll(() => projectorRow.textContent(), bound).toContain('Downloaded');
    await page.getByText('1 of 9 selected').waitFor(bound);
    for (const theme of ['light', 'dark'] as const) {
      await setTheme(theme);
      await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);
      await shot(page, `model-backend-repo-${theme}.png`);
    }

    const linesBefore = (await storageLines(repo)).length;
    await closedBy(label, () => downloadButton(page).click());
    const [item] = await completedIn(folder, 1);
    expect(item!.fileName).toBe('tiny-llama.Q4_K_M.gguf');
    expect(item!.queueId).toBe(await hubQueueId());
    const served = await storedBytes(repo, 'tiny-llama.Q4_K_M.gguf');
    expect(item!.checksum).toBe(`sha256:${sha256(served)}`);
    expect(await readFile(join(folder, 'tiny-llama.Q4_K_M.gguf'))).toEqual(served);
    const lines = (await storageLines(repo)).slice(linesBefore);
    expect(lines.length).toBeGreaterThan(0);
    expect(lines.filter((line) => !line.includes(' auth=no '))).toEqual([]);
  });

  test('the private repository lists and downloads after the token card\'s Save', async () => {
    const repo = 'acme/private-model';
    const folder = join(models, repo);
    const { page, label } = await openModel(repo);
    const field = page.getByLabel('Access token');
    await field.waitFor(bound);
    expect(await downloadButton(page).isDisabled()).toBe(true);
    await field.fill(hubToken);
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await page.getByRole('tree', { name: 'Files' }).waitFor(bound);
    expect(await page.getByRole('alert').count()).toBe(0);
    await expect.poll(() => downloadButton(page).isDisabled()).toBe(false);
    await page.getByRole('button', { name: 'Select all' }).click();
    await page.getByText('2 of 2 selected').waitFor();

    const linesBefore = (await storageLines(repo)).length;
    await closedBy(label, () => downloadButton(page).click());
    const items = await completedIn(folder, 2);
    expect(items.map((i) => i.fileName).sort()).toEqual(['config.json', 'private.Q4_K_M.gguf']);
    for (const item of items) {
      expect(await readFile(join(folder, item.fileName))).toEqual(await storedBytes(repo, item.fileName));
    }
    expect(items.find((i) => i.fileName === 'private.Q4_K_M.gguf')!.checksum)
      .toBe(`sha256:${sha256(await storedBytes(repo, 'private.Q4_K_M.gguf'))}`);
    // The token went to the hub, never to the storage host the links lead to.
    const asked = (await hub.requests()).filter((r) => r.path.startsWith(`/api/models/${repo}/`) || r.path.startsWith(`/${repo}/resolve/`));
    expect(asked.some((r) => r.authorization)).toBe(true);
    const lines = (await storageLines(repo)).slice(linesBefore);
    expect(lines.length).toBeGreaterThan(0);
    expect(lines.filter((line) => !line.includes(' auth=no '))).toEqual([]);
  });

  test('a closed endpoint shows the network sentence', async () => {
    const closed = `http://127.0.0.1:${await freePort()}`;
    await invokeIn(main, 'update_settings', { patch: { huggingFace: { endpoint: closed } } });
    try {
      const { page, label } = await openModel('acme/plain-bert');
      await page.getByText(NETWORK_TEXT).waitFor(bound);
      for (const theme of ['light', 'dark'] as const) {
        await setTheme(theme);
        await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);
        await shot(page, `model-backend-network-${theme}.png`);
      }
      await closedBy(label, () => page.getByRole('button', { name: 'Cancel' }).click());
    } finally {
      await invokeIn(main, 'update_settings', { patch: { huggingFace: { endpoint: hub.endpoint } } });
    }
  });
});
