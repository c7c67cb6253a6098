// The capture window's "What’s inside" against the real back end through the program's test
// bridge: a ZIP archive on nginx becomes a pending capture whose section lists the archive's tree
// read by ranges; "Download just this file" on a 5 MiB entry (served at a limited rate) shows its
// bar, moved by zipProgress, and Stop, then "Show in folder", and the saved file has the entry's
// bytes.
// `VANDU_SHOTS=DIR` keeps the screenshots.

import { createHash, randomBytes } from 'node:crypto';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { PendingCapture } from '../shell/records/generated';
import { invokeIn, programPath, startBackend, type Backend } from './support/backend';
import { openBrowser } from './support/chromium';
import { startNginx, type Nginx } from './support/nginx';

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes: Buffer): number {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// A stored ZIP archive of the files, in order (a name ending in "/" is a folder).
function storedZip(files: [string, Buffer][]): Buffer {
  const parts: Buffer[] = [];
  const directory: Buffer[] = [];
  let offset = 0;
  for (const [name, data] of files) {
    const fields = Buffer.alloc(26);
    fields.writeUInt16LE(20, 0);
    fields.writeUInt32LE(crc32(data), 10);
    fields.writeUInt32LE(data.length, 14);
    fields.writeUInt32LE(data.length, 18);
    fields.writeUInt16LE(Buffer.byteLength(name), 22);
    const local = Buffer.concat([Buffer.from([0x50, 0x4b, 0x03, 0x04]), fields, Buffer.from(name), data]);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    fields.copy(central, 6);
    central.writeUInt32LE(offset, 42);
    directory.push(central, Buffer.from(name));
    parts.push(local);
    offset += local.length;
  }
  const dir = Buffer.concat(directory);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(files.length, 8);
  end.writeUInt16LE(files.length, 10);
  end.writeUInt32LE(dir.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...parts, dir, end]);
}

const sha256 = (bytes: Buffer) => createHash('sha256').update(bytes).digest('hex');

describe.skipIf(!programPath)('"What’s inside" against the real back end', () => {
  let backend: Backend;
  let browser: Awaited<ReturnType<typeof openBrowser>>;
  let nginx: Nginx;
  let main: Page;
  const big = randomBytes(5 * 1024 * 1024);

  async function shot(page: Page, name: string) {
    const dir = process.env.VANDU_SHOTS;
    if (!dir) return;
    await mkdir(dir, { recursive: true });
    await page.screenshot({ path: join(dir, name) });
  }

  beforeAll(async () => {
    // 2 MiB a second under /slow/: the 5 MiB entry takes a few seconds.
    [backend, browser, nginx] = await Promise.all([startBackend(), openBrowser(), startNginx('2m')]);
    await writeFile(join(nginx.root, 'bundle.zip'), storedZip([
      ['bundle/', Buffer.alloc(0)],
      ['bundle/docs/readme.txt', Buffer.from('read me\n')],
      ['bundle/data/big.bin', big],
      ['bundle/notes.txt', Buffer.from('notes\n')],
    ]));
    main = await browser.newPage();
    await main.goto(backend.pageUrl('main', '#/'));
    await main.locator('[data-view="main"]').waitFor();
  });

  afterAll(async () => {
    await browser?.close();
    await backend?.close();
    await nginx?.close();
  });

  test('the tree is listed, a 5 MiB entry saved alone shows its bar and Stop, then Show in folder, with the same bytes', async () => {
    const capture = (await invokeIn(main, 'add_url', { args: { url: nginx.url('/slow/bundle.zip') } })) as PendingCapture;
    const page = await browser.newPage();
    await page.setViewportSize({ width: 640, height: 640 });
    await page.goto(backend.pageUrl(`capture-${capture.id}`, `#capture/${capture.id}`));
    await page.locator('[data-view="capture"]').waitFor();
    await expect.poll(() => page.locator('.capture-badge').first().textContent(), { timeout: 30_000 }).toBe('Resumable');
    const out = join(backend.work, 'out');
    await page.getByLabel('Save folder').fill(out);

    const head = page.getByRole('button', { name: /What’s inside/ });
    await head.click();
    const tree = page.getByRole('tree', { name: 'What’s inside' });
    await tree.waitFor({ timeout: 30_000 });
    expect(await head.textContent()).toContain('3 files');
    const rows = () => tree.getByRole('treeitem').evaluateAll((items) => items.map((i) => i.getAttribute('data-path')));
    // The lone top folder is open.
    await expect.poll(rows).toEqual(['bundle', 'bundle/data', 'bundle/docs', 'bundle/notes.txt']);
    await tree.getByRole('button', { name: 'data' }).click();
    await expect.poll(rows).toEqual(['bundle', 'bundle/data', 'bundle/data/big.bin', 'bundle/docs', 'bundle/notes.txt']);
    await shot(page, 'zip-contents-640.png');

    const row = tree.locator('[data-path="bundle/data/big.bin"]');
    await row.getByRole('button', { name: 'Download just this file' }).click();
    const bar = row.getByRole('progressbar', { name: 'big.bin progress' });
    await bar.waitFor({ timeout: 30_000 });
    await row.getByRole('button', { name: 'Stop' }).waitFor();
    // The back end's zipProgress moves it.
    await expect.poll(async () => Number(await bar.getAttribute('aria-valuenow')), { timeout: 30_000 }).toBeGreaterThan(0);
    await shot(page, 'zip-contents-saving-640.png');

    const reveal = row.getByRole('button', { name: 'Show in folder' });
    await reveal.waitFor({ timeout: 60_000 });
    expect(sha256(await readFile(join(out, 'big.bin')))).toBe(sha256(big));
    await reveal.click();
    await shot(page, 'zip-contents-saved-640.png');
    expect(await page.getByText('Could not open the folder').count()).toBe(0);
    await page.close();
  });
});
