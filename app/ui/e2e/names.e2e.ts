// Names kept from before the naming rule, holding direction controls, in every text that shows
// them: the words around a name keep their order on screen (each word's place measured in the
// page), and long or combining names stay inside their boxes.
// Screenshots: e2e/screenshots/names-*.png (not committed).

import type { Locator } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { DownloadItem } from '../shell/records/generated';
import { finiteAnimationsEnded } from './support/animations';
import { openPage } from './support/open_page';
import { sampleItems } from './support/sample_items';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const MIB = 1024 * 1024;

// The names a server could once give, stored as they came.
const NAMES: [string, string][] = [
  ['a right-to-left override', 'invoice\u202Efdp.exe'],
  ['an override and a " (1)" suffix', 'invoice\u202Efdp (1).exe'],
  ['an isolate left open', 'report\u2067 draft.pdf'],
  ['a right-to-left mark', '\u200Fnotes.txt'],
];

const stored = (fileName: string, change: Partial<DownloadItem> = {}): DownloadItem => ({
  ...sampleItems(1)[0]!, id: 'n1', fileName, saveDir: '/home/user/Downloads', size: 100 * MIB, downloaded: 42 * MIB,
  status: 'downloading', error: null, ...change,
});

// Where each word of the element's text starts on screen (the first time it occurs after `from`),
// in the order given, as [top, left]: read left to right and line by line, they rise.
async function wordEdges(box: Locator, words: string[], from = ''): Promise<[number, number][]> {
  const given: { list: string[]; after: string } = { list: words, after: from };
  return box.evaluate((el, { list, after }: { list: string[]; after: string }) => {
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    const nodes: Text[] = [];
    for (let n = walker.nextNode(); n; n = walker.nextNode()) nodes.push(n as Text);
    const whole = nodes.map((n) => n.data).join('');
    let at = after ? whole.indexOf(after) + after.length : 0;
    return list.map((word) => {
      const start = whole.indexOf(word, at);
      if (start < 0) return [Number.NaN, Number.NaN] as [number, number];
      at = start + word.length;
      let offset = start;
      const node = nodes.find((n) => (offset < n.data.length ? true : ((offset -= n.data.length), false)))!;
      const range = document.createRange();
      range.setStart(node, offset);
      range.setEnd(node, offset + 1);
      const r = range.getBoundingClientRect();
      return [r.top, r.left] as [number, number];
    });
  }, given);
}

const LINE_SLACK = 2;
const rising = (edges: [number, number][]) =>
  edges.every(([top, left], i) => {
    if (!Number.isFinite(top) || !Number.isFinite(left)) return false;
    if (i === 0) return true;
    const [aboveTop, aboveLeft] = edges[i - 1]!;
    return top > aboveTop + LINE_SLACK || (Math.abs(top - aboveTop) <= LINE_SLACK && left > aboveLeft);
  });
// The edges with the verdict, so that a failure shows where the words were drawn.
const inOrder = (edges: [number, number][]) =>
  rising(edges) ? 'in order' : `out of order: ${edges.map(([top, left]) => `${Math.round(left)}@${Math.round(top)}`).join(' ')}`;

describe('names with direction controls inside the program texts', () => {
  test.each(NAMES)('%s: the failed toast and the delete dialog keep their words in order', async (why, name) => {
    const item = stored(name, { status: 'paused' });
    const page = await openPage(suite.browser, suite.origin, '#/', {
      shown: '[data-view="main"]', viewport: { width: 1100, height: 700 }, setup: { items: [item] },
    });
    const failed = JSON.stringify({ ...item, status: 'failed', error: 'The file was not found on the server.' });
    await page.evaluate((text: string) => window.__vanduMock!.emit({ type: 'failed', payload: JSON.parse(text) as DownloadItem }), failed);
    const body = page.locator('.toast__body').first();
    await body.waitFor();
    expect(await body.textContent()).toContain('The file was not found on the server');
    expect(inOrder(await wordEdges(body, ['—', 'The', 'file', 'was', 'not', 'found', 'server', '.']))).toBe('in order');
    const slug = why.replace(/\W+/g, '-');
    await page.screenshot({ path: `e2e/screenshots/names-toast-${slug}.png` });

    await page.locator('[data-row-id="n1"] .cell--name').click();
    await page.keyboard.press('Delete');
    const text = page.locator('.item-dialog__text');
    await text.waitFor();
    // The dialog as it stands once its opening animation has ended.
    await finiteAnimationsEnded(page);
    expect(await text.textContent()).toContain('will move to the trash. You can restore it from there.');
    expect(inOrder(await wordEdges(text, ['”', 'will', 'move', 'to', 'the', 'trash', 'You', 'restore', 'there', '.'], '“'))).toBe('in order');
    await page.screenshot({ path: `e2e/screenshots/names-delete-${slug}.png` });
    await page.close();
  });

  test.each(NAMES)('%s: the details and progress titles and the completion path keep their words in order', async (_, name) => {
    for (const route of ['details', 'progress']) {
      const page = await openPage(suite.browser, suite.origin, `#${route}/n1`, {
        shown: `[data-view="${route}"]`, viewport: { width: 720, height: 560 }, setup: { items: [stored(name, { status: 'paused' })] },
      });
      const title = page.locator('.window-frame__title').first();
      await title.waitFor();
      await expect.poll(() => title.textContent()).toContain('Paused · 42% · ');
      expect(inOrder(await wordEdges(title, ['Paused', '42%', '·']))).toBe('in order');
      await page.close();
    }
    const done = stored(name, { status: 'completed', downloaded: 100 * MIB, lastTryAt: 1_000_000, finishedAt: 1_010_000 });
    const page = await openPage(suite.browser, suite.origin, '#complete/n1', {
      shown: '[data-view="complete"]', viewport: { width: 500, height: 300 }, setup: { items: [done] },
    });
    const path = page.locator('.complete__path-text');
    await expect.poll(() => path.textContent()).toContain('/home/user/Downloads/');
    expect(inOrder(await wordEdges(path, ['home', 'user', 'Downloads']))).toBe('in order');
    // What follows the path on its line (the drag handle, the window's own summary) stays where it was.
    const summary = page.locator('.complete__summary');
    expect(inOrder(await wordEdges(summary, ['100', 'finished', 'average']))).toBe('in order');
    await page.close();
  });
});

describe('long and combining names stay in their boxes', () => {
  const inside = async (inner: Locator, outer: Locator) => {
    const [a, b] = [await inner.boundingBox(), await outer.boundingBox()];
    if (!a || !b) return `no box: ${JSON.stringify([a, b])}`;
    const ink = await inner.evaluate((el) => {
      // The drawn extent of the text, marks included, clipped by every box above it that clips.
      const range = document.createRange();
      range.selectNodeContents(el);
      const r = range.getBoundingClientRect();
      let clip = { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      for (let up: Element | null = el; up; up = up.parentElement) {
        const style = getComputedStyle(up);
        if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
        const c = up.getBoundingClientRect();
        clip = { left: Math.max(clip.left, c.left), top: Math.max(clip.top, c.top), right: Math.min(clip.right, c.right), bottom: Math.min(clip.bottom, c.bottom) };
      }
      return clip;
    });
    const slack = 0.5;
    const fits = ink.left >= b.x - slack && ink.top >= b.y - slack && ink.right <= b.x + b.width + slack && ink.bottom <= b.y + b.height + slack;
    return fits ? 'inside' : `outside: ${JSON.stringify({ ink, box: b })}`;
  };

  const LONG = 'x'.repeat(196) + '.bin';
  // Marks above and below, cycling through the combining block: they stack where the font lets them.
  const MARKS = `z${Array.from({ length: 160 }, (_, i) => String.fromCodePoint(0x300 + (i % 0x70))).join('')}.bin`;

  test.each([
    ['a 200-byte unbroken name', LONG],
    ['a name with 160 combining marks', MARKS],
  ])('%s stays inside the row, its tooltip and the pulse card', async (why, name) => {
    const others = sampleItems(3).map((item, i) => ({ ...item, id: `o${i}`, fileName: `other-${i}.bin` }));
    const page = await openPage(suite.browser, suite.origin, '#/', {
      shown: '[data-view="main"]', viewport: { width: 900, height: 600 }, setup: { items: [stored(name), ...others] },
    });
    const row = page.locator('[data-row-id="n1"]');
    await row.waitFor();
    expect(await inside(row.locator('.cell-name__file'), row)).toBe('inside');
    expect(await inside(row.locator('.cell-name__file'), row.locator('.cell--name'))).toBe('inside');
    await row.locator('.cell-name__file').hover();
    const tip = page.locator('.tooltip');
    await tip.waitFor({ timeout: 30_000 });
    await expect.poll(() => tip.evaluate((el) => getComputedStyle(el).visibility)).toBe('visible');
    const view = page.viewportSize()!;
    const box = (await tip.boundingBox())!;
    expect(box.x).toBeGreaterThanOrEqual(0);
    expect(box.x + box.width).toBeLessThanOrEqual(view.width);
    expect(box.y + box.height).toBeLessThanOrEqual(view.height);
    expect(await inside(tip.locator('.tooltip__text'), tip)).toBe('inside');
    await page.screenshot({ path: `e2e/screenshots/names-row-${why.replace(/\W+/g, '-')}.png` });
    await page.close();

    const pulse = await openPage(suite.browser, suite.origin, '#pulse', {
      shown: '[data-card="n1"]', viewport: { width: 400, height: 300 }, setup: { items: [stored(name)] },
    });
    const card = pulse.locator('[data-card="n1"]');
    // The card's text slides in: it is measured until it stands inside (a bounded wait).
    await expect.poll(() => inside(card.locator('.pulse-card__title'), card)).toBe('inside');
    await expect.poll(() => inside(card.locator('.pulse-card__title'), card.locator('.pulse-card__text'))).toBe('inside');
    await pulse.screenshot({ path: `e2e/screenshots/names-pulse-${why.replace(/\W+/g, '-')}.png` });
    await pulse.close();
  });
});
