import { describe, expect, test, vi } from 'vitest';
import type { FoundFile, GrabberEvent, GrabberProject, JsonValue } from '../../shell/records/generated';
import { downloadSelected, type GrabberDeps } from './grabber_actions';
import {
  FILE_GROUPS, canStartCrawl, chipOn, committedExtensions, crawlProgress, groupCounts, groupOf, initialSheet,
  isValidStartPage, joinSelection, latestFiles, newProjectConfig, reduceCrawl, saveDirArg, selectAllState, selectionSummary,
  shownFiles, startedCrawl, stepState, toggleChip, toggleShown, withStoredFiles, type CrawlState,
} from './grabber_model';

const file = (url: string, size: number | null = null): FoundFile =>
  ({ url, fileName: url.slice(url.lastIndexOf('/') + 1), size, mime: null, referer: 'http://site.test/', depth: 1 });
const project = (files: FoundFile[], running = false): GrabberProject => ({
  id: 'p1', name: 'Gallery', config: { ...newProjectConfig(null), startUrl: 'http://site.test/' } as unknown as JsonValue,
  results: { files, pages: 3, running } as unknown as JsonValue, createdAt: 1, updatedAt: 2,
});
const images = FILE_GROUPS[0]!;

describe('the start page', () => {
  test.each<[string, boolean]>([
    ['http://site.test/', true],
    ['  https://a.b  ', true],
    ['site.test/gallery', false],
    ['ftp://site.test/', false],
    ['http://localhost/', false],
    ['http://site.', false],
    ['http:// .test', false],
  ])('%j valid: %s', (text, valid) => {
    expect(isValidStartPage(text)).toBe(valid);
    // Both footers follow it: "Next: rules" alone, "Start crawl" with extensions.
    expect(canStartCrawl({ startUrl: text, extensions: ['jpg'] })).toBe(valid);
  });
});

describe('rules', () => {
  test('all chips off disables "Start crawl"', () => {
    let extensions: readonly string[] = newProjectConfig(null).extensions;
    for (const group of FILE_GROUPS) if (chipOn(extensions, group)) extensions = toggleChip(extensions, group);
    expect(extensions).toEqual([]);
    expect(canStartCrawl({ startUrl: 'http://site.test/', extensions: [...extensions] })).toBe(false);
  });

  test('a chip is on only with all its group; turning it on adds the missing ones once', () => {
    expect(chipOn(['jpg', 'png'], images)).toBe(false);
    expect(toggleChip(['pdf', 'png'], images)).toEqual(['pdf', 'png', ...images.extensions.filter((e) => e !== 'png')]);
    expect(toggleChip(['pdf', ...images.extensions], images)).toEqual(['pdf']);
  });

  test.each<[string, string, readonly string[], readonly string[]]>([
    ['dots and capitals go', '.JPG, png', ['gif'], ['jpg', 'png']],
    ['line breaks split', 'jpg\n webm,,', [], ['jpg', 'webm']],
    ['the same pieces keep the stored list', 'jpg, png', ['jpg', 'png'], ['jpg', 'png']],
  ])('extensions: %s', (_, text, stored, expected) => {
    expect(committedExtensions(text, stored)).toEqual(expected);
  });

  test('a new project takes the grabber settings, else the built-in figures', () => {
    expect(newProjectConfig({ grabber: { defaultDepth: 4, maxPages: 50, concurrentRequests: 3, respectRobots: true } }))
      .toMatchObject({ depth: 4, maxPages: 50, concurrency: 3, scope: 'sameDomain', includeEmbedded: true, extensions: images.extensions });
    expect(newProjectConfig(undefined)).toMatchObject({ depth: 2, maxPages: 2000, concurrency: 6, exclude: ['logout', 'signout'], login: null });
  });
});

describe('the step bar', () => {
  test.each<[number, number, boolean, { done: boolean; current: boolean; reachable: boolean }]>([
    [0, 1, false, { done: true, current: false, reachable: true }],
    [1, 1, false, { done: false, current: true, reachable: true }],
    [2, 1, false, { done: false, current: false, reachable: false }],
    [3, 1, false, { done: false, current: false, reachable: false }],
    [3, 1, true, { done: false, current: false, reachable: true }],
    [2, 1, true, { done: false, current: false, reachable: false }],
  ])('step %i from %i, files found %s', (step, current, found, expected) => {
    expect(stepState(step as 0, current as 0, found)).toEqual(expected);
  });

  test('the sheet opens on Download for a project with files, else on Start page', () => {
    expect(initialSheet(project([file('http://site.test/a.jpg')]), null)).toMatchObject({ step: 3, name: 'Gallery', projectId: 'p1' });
    expect(initialSheet(project([]), null).step).toBe(0);
    expect(initialSheet(undefined, null)).toMatchObject({ step: 0, name: '', projectId: null, crawl: { pages: 0, running: false, files: [] } });
  });
});

describe('the crawl events', () => {
  const ev = (event: GrabberEvent, id = 'p1') => ({ project_id: id, event });
  const run = (events: ReturnType<typeof ev>[], from: CrawlState = startedCrawl('http://site.test/')) => {
    let crawl = from;
    const outcomes = events.map((e) => {
      const next = reduceCrawl(crawl, 'p1', e);
      crawl = next.crawl;
      return next.outcome;
    });
    return { crawl, outcomes };
  };

  test('an event for another project changes nothing', () => {
    const before = startedCrawl('http://site.test/');
    expect(reduceCrawl(before, 'p1', ev({ type: 'pageError', url: 'x', error: 'e' }, 'p2')).crawl).toBe(before);
    expect(reduceCrawl(before, null, ev({ type: 'pageError', url: 'x', error: 'e' })).crawl).toBe(before);
  });

  test('figures follow the events; the first finished moves on, the last one toasts', () => {
    const finished: GrabberEvent = { type: 'finished', pages: 2, files: 1, cancelled: false };
    const { crawl, outcomes } = run([
      ev({ type: 'pageVisited', url: 'http://site.test/a', depth: 1, pages: 1, queued: 4 }),
      ev({ type: 'fileFound', file: file('http://site.test/a.jpg') }),
      ev({ type: 'pageError', url: 'http://site.test/b', error: '404' }),
      ev(finished),
      ev(finished),
    ]);
    expect(crawl).toMatchObject({ pages: 2, queued: 4, errors: 1, current: '', running: false, finishes: 2 });
    expect(outcomes.map((o) => o.moveToResults)).toEqual([false, false, false, true, false]);
    expect(outcomes.map((o) => o.last)).toEqual([null, null, null, null, finished]);
  });

  test('cancelled: still moves to the results, the toast says "Crawl stopped"', async () => {
    const { finishedToast } = await import('./grabber_model');
    const stopped: GrabberEvent = { type: 'finished', pages: 1, files: 0, cancelled: true };
    const { outcomes } = run([ev(stopped), ev(stopped)]);
    expect(outcomes[0]!.moveToResults).toBe(true);
    expect(finishedToast(outcomes[1]!.last!)).toEqual({ title: 'Crawl stopped', files: 0, pages: 1 });
  });

  test('a sheet opened between the two: the one it sees is the last; it toasts and moves to the results', () => {
    const finished: GrabberEvent = { type: 'finished', pages: 2, files: 1, cancelled: false };
    // The stored project still says running (its results are saved just before the last "finished").
    const opened = initialSheet(project([], true), null, 1);
    expect(opened.step).toBe(0);
    const { outcomes } = run([ev(finished)], opened.crawl);
    expect(outcomes).toEqual([{ moveToResults: true, last: finished }]);
  });

  test('after a whole run, the next run\'s events count from none', () => {
    const finished: GrabberEvent = { type: 'finished', pages: 2, files: 1, cancelled: false };
    const { outcomes } = run([ev(finished), ev(finished), ev({ type: 'pageVisited', url: 'http://site.test/', depth: 0, pages: 1, queued: 0 }),
      ev(finished), ev(finished)]);
    expect(outcomes.map((o) => [o.moveToResults, o.last !== null])).toEqual([[true, false], [false, true], [false, false], [true, false], [false, true]]);
  });

  test('the last finished takes the stored files with their sizes', () => {
    const crawl = { ...startedCrawl('x'), files: [file('http://site.test/a.jpg')] };
    expect(withStoredFiles(crawl, project([file('http://site.test/a.jpg', 2048)])).files[0]!.size).toBe(2048);
    expect(withStoredFiles(crawl, undefined)).toBe(crawl);
  });

  test.each<[number, number, boolean, number | null]>([
    [3, 1, true, 0.75], [3, 0, true, null], [3, 1, false, 1],
  ])('progress: %i pages, %i queued, running %s', (pages, queued, running, expected) => {
    expect(crawlProgress({ pages, queued, running })).toBe(expected);
  });

  test('the last eight files, newest first', () => {
    const files = Array.from({ length: 10 }, (_, i) => file(`http://site.test/${i}.jpg`));
    expect(latestFiles(files).map((f) => f.fileName)).toEqual(['9.jpg', '8.jpg', '7.jpg', '6.jpg', '5.jpg', '4.jpg', '3.jpg', '2.jpg']);
  });
});

describe('the results', () => {
  const files = [file('http://site.test/a.JPG', 1000), file('http://site.test/b.png'), file('http://cdn.test/c.zip', 24), file('http://site.test/.hidden')];

  test('groups: the extension after the last dot, none for a leading dot alone', () => {
    expect(files.map((f) => groupOf(f.fileName))).toEqual(['images', 'images', 'archives', 'other']);
    expect(groupCounts(files)).toEqual([{ id: 'all', count: 4 }, { id: 'images', count: 2 }, { id: 'archives', count: 1 }, { id: 'other', count: 1 }]);
  });

  test('filter by group and by name or address, case ignored', () => {
    expect(shownFiles(files, 'images', '').map((f) => f.fileName)).toEqual(['a.JPG', 'b.png']);
    expect(shownFiles(files, 'all', 'CDN').map((f) => f.fileName)).toEqual(['c.zip']);
    expect(shownFiles(files, 'images', 'a.j').map((f) => f.fileName)).toEqual(['a.JPG']);
  });

  test('"Select all shown": mixed, then checked, then none; files not shown keep their state', () => {
    const shown = shownFiles(files, 'images', '');
    let selection = new Set([files[0]!.url, files[2]!.url]);
    expect(selectAllState(shown, selection)).toBe('some');
    selection = toggleShown(shown, selection);
    expect(selectAllState(shown, selection)).toBe('all');
    selection = toggleShown(shown, selection);
    expect(selectAllState(shown, selection)).toBe('none');
    expect([...selection]).toEqual([files[2]!.url]);
  });

  test('new files join the selection, earlier choices stay', () => {
    const next = joinSelection(new Set([files[1]!.url]), files.slice(0, 2), files);
    expect([...next].sort()).toEqual([files[1]!.url, files[2]!.url, files[3]!.url].sort());
  });

  test('the summary adds the known sizes; none known gives 0 bytes', () => {
    expect(selectionSummary(files, new Set(files.map((f) => f.url)))).toEqual({ count: 4, bytes: 1024 });
    expect(selectionSummary(files, new Set([files[1]!.url, files[3]!.url]))).toEqual({ count: 2, bytes: 0 });
  });

  test('an empty save folder is sent as null', () => {
    expect(saveDirArg('')).toBeNull();
    expect(saveDirArg('  ')).toBeNull();
    expect(saveDirArg('/home/u/Pictures')).toBe('/home/u/Pictures');
  });
});

describe('"Download selected"', () => {
  const deps = (answer: Promise<unknown>) => {
    const calls: string[] = [];
    const d: GrabberDeps = {
      startGrabber: vi.fn(), grabberProjects: vi.fn(),
      downloadGrabbed: vi.fn(() => answer),
      toastOnError: async (pending, title) => pending.catch(() => { calls.push(`error:${title}`); return undefined; }),
      toast: (title) => calls.push(`toast:${title}`),
      setProjects: vi.fn(),
      showProject: (id) => calls.push(`view:${id}`),
      closeSheet: () => calls.push('close'),
    };
    return { d, calls };
  };
  const files = [file('http://site.test/a.jpg'), file('http://site.test/b.jpg')];

  test('adds the selection, toasts, closes and shows the project\'s view', async () => {
    const { d, calls } = deps(Promise.resolve(0));
    expect(await downloadSelected(d, 'p1', files, new Set([files[1]!.url]), '', true)).toBe(true);
    expect(d.downloadGrabbed).toHaveBeenCalledWith('p1', [files[1]!.url], null, true);
    expect(calls).toEqual(['toast:1 download added', 'close', 'view:p1']);
  });

  test('a failure toasts and leaves the sheet open', async () => {
    const { d, calls } = deps(Promise.reject(new Error('unknown grabber project')));
    expect(await downloadSelected(d, 'p1', files, new Set([files[0]!.url]), '/d', false)).toBe(false);
    expect(calls).toEqual(['error:Could not add the files']);
  });
});
