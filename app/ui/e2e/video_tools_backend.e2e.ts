// The video tools on the settings page against the real back end and the release host stand-in
// (`vandu-release-host`, VANDU_RELEASE_HOST_BIN): the program finds no tool (its PATH an empty
// folder of its own), "Install / repair tools" fetches all four from the stand-in, and with the
// stand-in gone the failure names it. Screenshots go to VANDU_SHOTS (else the test's folder).

import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { copyFile, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { programPath, startBackend, type Backend } from './support/backend';
import { openBrowser } from './support/chromium';
import { settledDialog } from './support/dialog';

const releaseHostPath = process.env.VANDU_RELEASE_HOST_BIN ?? '';

type ReleaseHost = { base: string; ca: string; child: ChildProcessWithoutNullStreams; lines: string[] };

// Starts the stand-in and reads its address and CA file.
async function startReleaseHost(): Promise<ReleaseHost> {
  const child = spawn(releaseHostPath, [], { stdio: ['pipe', 'pipe', 'pipe'] });
  const lines: string[] = [];
  let output = '';
  const first = await new Promise<string>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the release host did not start in 60 s:\n${output}`)), 60_000);
    child.stdout.on('data', (chunk: Buffer) => {
      output += chunk.toString();
      const all = output.split('\n');
      lines.splice(0, lines.length, ...all.slice(0, -1));
      if (lines.length > 0) {
        clearTimeout(timer);
        resolve(lines[0]!);
      }
    });
    child.stderr.on('data', (chunk: Buffer) => (output += chunk.toString()));
    child.on('exit', (code) => reject(new Error(`the release host ended (${code}):\n${output}`)));
  });
  const found = /^release-host (https:\/\/127\.0\.0\.1:\d+) ca (.+)$/.exec(first);
  if (!found) throw new Error(`not the release host's first line: ${first}`);
  return { base: found[1]!, ca: found[2]!, child, lines };
}

describe.skipIf(!programPath || !releaseHostPath)('the video tools against the real back end', () => {
  let host: ReleaseHost;
  let backend: Backend;
  let browser: Awaited<ReturnType<typeof openBrowser>>;
  let kept = '';
  const shot = (page: Page, name: string) => page.screenshot({ path: join(process.env.VANDU_SHOTS || backend.work, name) });

  beforeAll(async () => {
    host = await startReleaseHost();
    // The CA goes with the host; a copy of it outlives it, so that the stopped host is what fails.
    kept = await mkdtemp(join(tmpdir(), 'vandu-e2e-ca-'));
    await copyFile(host.ca, join(kept, 'ca.pem'));
    const emptyPath = (work: string) => {
      mkdirSync(join(work, 'no-tools'), { recursive: true });
      return { PATH: join(work, 'no-tools') };
    };
    [backend, browser] = await Promise.all([
      startBackend(emptyPath, programPath, ['--tool-release-host', host.base, '--tool-release-ca', join(kept, 'ca.pem')]),
      openBrowser(),
    ]);
  });

  afterAll(async () => {
    await browser?.close();
    await backend?.close();
    if (host && host.child.exitCode === null) host.child.kill('SIGTERM');
    if (kept) await rm(kept, { recursive: true, force: true });
  });

  test('"Missing", then "Installing…" and "Video tools ready" with managed rows; the stopped host is named', async () => {
    const page = await (await browser.browser.newContext({ viewport: { width: 1280, height: 860 } })).newPage();
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('.sidebar').waitFor();
    await page.evaluate(() => window.__vanduUiStore!.getState().openSheet({ kind: 'settings', section: 'video' }));
    await settledDialog(page);
    const tools = page.locator('.group').filter({ has: page.locator('.group__t', { hasText: 'Tools' }) });
    const badges = () => tools.locator('.sbadge').allTextContents();
    await expect.poll(badges, { timeout: 30_000 }).toEqual(['Missing', 'Missing', 'Missing']);
    await expect.poll(() => tools.locator('.srow__t2').first().textContent(), { timeout: 30_000 }).toBe('unknown version · missing');
    await shot(page, 'video-tools-missing.png');

    host.child.stdin.write('publish\n');
    await expect.poll(() => host.lines.includes('published'), { timeout: 120_000 }).toBe(true);
    await page.getByRole('button', { name: 'Install / repair tools' }).click();
    await expect.poll(() => page.getByRole('button', { name: 'Installing…' }).count(), { timeout: 30_000 }).toBe(1);
    await expect.poll(() => page.getByRole('button', { name: 'Update yt-dlp now' }).isDisabled()).toBe(true);
    await page.locator('.toast--success', { hasText: 'Video tools ready' }).waitFor({ timeout: 300_000 });
    await expect.poll(badges, { timeout: 30_000 }).toEqual(['Managed', 'Managed', 'Managed']);
    const hints = await tools.locator('.srow__t2').allTextContents();
    const tools_dir = join(backend.work, 'data', 'tools');
    expect(hints[0]).toMatch(new RegExp(`^\\d{4}\\.\\d{2}\\.\\d{2}.* · managed · ${tools_dir}/yt-dlp-`));
    expect(hints[1]).toMatch(new RegExp(`^\\S+ · managed · ${tools_dir}/ffmpeg$`));
    expect(hints[2]).toBe(`2.1.4 · managed · ${tools_dir}/deno`);
    await shot(page, 'video-tools-ready.png');

    // The host goes; a tool goes missing again, so the next run must reach the host.
    const ended = new Promise((resolve) => host.child.once('exit', resolve));
    host.child.stdin.end();
    await ended;
    await rm(join(tools_dir, 'deno'));
    await page.getByRole('button', { name: 'Install / repair tools' }).click();
    const failure = page.locator('.toast--error', { hasText: 'Could not install the tools' });
    await failure.waitFor({ timeout: 120_000 });
    expect(await failure.locator('.toast__body').textContent()).toContain(`deno: HTTP error: `);
    expect(await failure.locator('.toast__body').textContent()).toContain(new URL(host.base).host);
    await expect.poll(() => page.getByRole('button', { name: 'Install / repair tools' }).isDisabled()).toBe(false);
    await shot(page, 'video-tools-host-stopped.png');
    await page.context().close();
  });
});
