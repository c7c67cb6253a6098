// The scheduler sheet and the post-queue countdown against the real back end through the
// program's test bridge (whose power actions are only recorded): a queue created in one page is
// listed by another through "queuesChanged", running an empty queue announces its end without an
// error, and a queue finishing with "sleep" shows the countdown, which "Cancel" ends.

import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { Queue } from '../shell/records/generated';
import { invokeIn, programPath, type Backend } from './support/backend';
import { withBackendAndNginx } from './support/backend_suite';
import type { OpenBrowser } from './support/chromium';
import { settledDialog } from './support/dialog';
import type { Nginx } from './support/nginx';

type Frame = { id?: number; cmd?: string; ok?: boolean; value?: unknown };

// The answer to the page's own call of the command, read off its bridge's WebSocket.
function watchAnswers(page: Page, cmd: string): () => unknown[] {
  const ids = new Set<number>();
  const answers: unknown[] = [];
  const read = (text: string | Buffer): Frame | null => {
    try {
      return JSON.parse(String(text)) as Frame;
    } catch {
      return null;
    }
  };
  page.on('websocket', (socket) => {
    socket.on('framesent', ({ payload }) => {
      const frame = read(payload);
      if (frame?.cmd === cmd && typeof frame.id === 'number') ids.add(frame.id);
    });
    socket.on('framereceived', ({ payload }) => {
      const frame = read(payload);
      if (typeof frame?.id === 'number' && ids.has(frame.id)) answers.push(frame.ok ? frame.value : { error: frame });
    });
  });
  return () => answers;
}

describe.skipIf(!programPath)('the scheduler against the real back end', () => {
  let backend: Backend, browser: OpenBrowser, nginx: Nginx;
  withBackendAndNginx('64k', (parts) => ({ backend, browser, nginx } = parts));

  const mainPage = async (label: string) => {
    const page = await browser.newPage();
    await page.setViewportSize({ width: 1180, height: 780 });
    await page.goto(backend.pageUrl(label, '#/'));
    await page.locator('.sidebar').waitFor();
    return page;
  };

  test('"Create queue" stores a queue another page lists; "Run now" on it, empty, announces its end and no error', async () => {
    const [page, other] = [await mainPage('main'), await mainPage('second')];
    await page.evaluate(() => window.__vanduUiStore!.getState().openSheet({ kind: 'scheduler', queueId: 'new' }));
    const dialog = await settledDialog(page);
    await dialog.getByLabel('Queue name').fill('Evening');
    await dialog.getByRole('button', { name: 'Create queue', exact: true }).click();
    await page.locator('.toast', { hasText: 'Evening saved' }).waitFor({ timeout: 30_000 });
    const current = () => dialog.locator('.sched-queue[aria-current="true"]').getAttribute('data-queue');
    await expect.poll(current).toMatch(/^q-[0-9a-z]+$/);
    const id = await current();
    await other.locator(`.sidebar [data-view="queue/${id}"]`).waitFor({ timeout: 30_000 });
    expect(await other.evaluate((q) => window.__vanduItemStore!.getState().queues.find((queue) => queue.id === q)?.schedule,
      id)).toMatchObject({ startTime: '01:00', retryFailed: true, onComplete: { type: 'none' } });

    await dialog.getByRole('button', { name: 'Run now', exact: true }).click();
    await page.locator('.toast', { hasText: 'Evening finished' }).waitFor({ timeout: 30_000 });
    expect(await page.locator('.toast--error').count()).toBe(0);
    await Promise.all([page.close(), other.close()]);
  });

  test('a queue finishing with "sleep" shows the countdown from 30; "Cancel" ends it, so nothing is left to cancel', async () => {
    await writeFile(join(nginx.root, 'small.bin'), Buffer.alloc(16 * 1024, 3));
    const page = await browser.newPage();
    const cancels = watchAnswers(page, 'cancel_post_action');
    await page.clock.install();
    await page.setViewportSize({ width: 1180, height: 780 });
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('.sidebar').waitFor();
    // The page's time stands still from here, so the banner's first figure is the event's.
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));

    const queues = (await invokeIn(page, 'upsert_queue', { queue: {
      id: 'q-sleepy', name: 'Sleepy', maxConcurrent: 1, speedLimit: 0, position: 5, builtin: false, running: false,
      schedule: { enabled: false, startTime: null, stopTime: null, days: [], onceDate: null, retryFailed: false, onComplete: { type: 'sleep' }, wake: false },
    } })) as Queue[];
    expect(queues.map((q) => q.id)).toContain('q-sleepy');
    const list = join(backend.work, 'small.json');
    await writeFile(list, JSON.stringify({ items: [{ url: nginx.url('/small.bin'), saveDir: join(backend.work, 'out') }] }));
    expect(await invokeIn(page, 'import_list', { path: list })).toBe(1);
    const id = await (await page.waitForFunction(() =>
      Object.values(window.__vanduItemStore!.getState().items).find((item) => item.url.endsWith('/small.bin'))?.id)).jsonValue();
    expect(await invokeIn(page, 'assign_to_queue', { ids: [id], queueId: 'q-sleepy' })).toBeNull();
    expect(await invokeIn(page, 'start_queue', { id: 'q-sleepy' })).toBeNull();

    const banner = page.getByRole('alertdialog');
    await banner.waitFor({ timeout: 60_000 });
    expect(await banner.locator('.countdown__title').textContent()).toBe('The computer will sleep in 30 s');
    await banner.getByRole('button', { name: 'Cancel' }).click();
    expect(await banner.count()).toBe(0);
    await expect.poll(cancels).toEqual([true]);
    expect(await invokeIn(page, 'cancel_post_action')).toBe(false);
    await page.close();
  });
});
