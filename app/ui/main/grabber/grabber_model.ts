// The grabber sheet's rules, without a view: the start page's validity, the new project's
// settings, the file-type chips and the extension text, the crawl's figures from the "grabber"
// events, the step bar, and step 3's groups, filter, selection and summary.

import { listsDiffer, parseList } from '../../shell/controls/field_text';
import type { FoundFile, GrabberConfig, GrabberEvent, GrabberProject, GrabberProjectEvent, Settings } from '../../shell/records/generated';
import { runFinishes } from '../../shell/stores/grabber_runs';
import { fileExtension, markText, urlHost } from '../../texts';

export type GroupId = 'images' | 'video' | 'audio' | 'documents' | 'archives' | 'programs';
export type FileGroup = { id: GroupId; label: string; icon: string; extensions: readonly string[] };

export const FILE_GROUPS: readonly FileGroup[] = [
  { id: 'images', label: markText('Images'), icon: 'images', extensions: ['jpg', 'jpeg', 'png', 'gif', 'webp', 'avif', 'svg', 'tif', 'tiff', 'bmp'] },
  { id: 'video', label: markText('Video'), icon: 'video', extensions: ['mp4', 'mkv', 'webm', 'mov', 'avi', 'm4v'] },
  { id: 'audio', label: markText('Audio'), icon: 'music', extensions: ['mp3', 'm4a', 'flac', 'wav', 'ogg', 'opus'] },
  { id: 'documents', label: markText('Documents'), icon: 'documents', extensions: ['pdf', 'epub', 'doc', 'docx', 'xls', 'xlsx', 'ppt', 'pptx', 'txt'] },
  { id: 'archives', label: markText('Archives'), icon: 'compressed', extensions: ['zip', 'rar', '7z', 'tar', 'gz', 'xz', 'zst'] },
  { id: 'programs', label: markText('Programs'), icon: 'programs', extensions: ['exe', 'msi', 'dmg', 'deb', 'rpm', 'appimage', 'iso'] },
];

export type GroupFilter = GroupId | 'other' | 'all';

/** The first group listing the file's extension, else "other". */
export function groupOf(fileName: string): GroupId | 'other' {
  const extension = fileExtension(fileName);
  return FILE_GROUPS.find((g) => g.extensions.includes(extension))?.id ?? 'other';
}

/** http or https, "://", then something, a dot and something more, none of it blank. */
export const isValidStartPage = (text: string): boolean => /^https?:\/\/\S+\.\S+/i.test(text.trim());

export const STEPS = [markText('Start page'), markText('Rules'), markText('Crawl'), markText('Download')] as const;
export type Step = 0 | 1 | 2 | 3;

/** A step before the current one is done; a later one is out of reach, but for Download once files are found. */
export function stepState(step: Step, current: Step, filesFound: boolean): { done: boolean; current: boolean; reachable: boolean } {
  return { done: step < current, current: step === current, reachable: step <= current || (step === 3 && filesFound) };
}

export function newProjectConfig(settings: Pick<Settings, 'grabber'> | null | undefined): GrabberConfig {
  const grabber = settings?.grabber;
  return {
    startUrl: '',
    depth: grabber?.defaultDepth ?? 2,
    scope: 'sameDomain',
    extensions: [...FILE_GROUPS[0]!.extensions],
    includeEmbedded: true,
    filesAnyHost: true,
    maxPages: grabber?.maxPages ?? 2000,
    concurrency: grabber?.concurrentRequests ?? 6,
    exclude: ['logout', 'signout'],
    fetchSizes: true,
    login: null,
    userAgent: '',
    cookies: '',
  };
}

export const chipOn = (extensions: readonly string[], group: FileGroup): boolean => group.extensions.every((e) => extensions.includes(e));

/** Off removes the group's extensions; on adds those missing, after the others. */
export function toggleChip(extensions: readonly string[], group: FileGroup): string[] {
  if (chipOn(extensions, group)) return extensions.filter((e) => !group.extensions.includes(e));
  return [...extensions, ...group.extensions.filter((e) => !extensions.includes(e))];
}

/** The extensions typed: the stored list when the pieces are the same, else each without a leading dot and in lower case. */
export function committedExtensions(text: string, stored: readonly string[]): readonly string[] {
  const pieces = parseList(text);
  if (!listsDiffer(pieces, stored)) return stored;
  return pieces.map((p) => p.replace(/^\.+/, '').toLowerCase()).filter((p) => p !== '');
}

export const canStartCrawl = (config: Pick<GrabberConfig, 'startUrl' | 'extensions'>): boolean =>
  isValidStartPage(config.startUrl) && config.extensions.length > 0;

/** The name sent: the one typed, else the start page's host, else the default name. */
export const projectName = (typed: string, startUrl: string): string =>
  typed.trim() || urlHost(startUrl.trim()) || 'Grabber project';

export interface CrawlState {
  pages: number;
  queued: number;
  errors: number;
  current: string;
  running: boolean;
  files: FoundFile[];
  // "finished" events of this run (shell/stores/grabber_runs.ts): the crawl's, then the project's
  // once sizes are looked up and saved.
  finishes: number;
}

type Results = { files?: FoundFile[]; pages?: number; running?: boolean };
export const projectResults = (project: GrabberProject | undefined): Results => (project?.results ?? {}) as Results;

/** `finishes`: the "finished" events the project's run has sent before the sheet opened (the item
 * store counts them). */
export function initialCrawl(project: GrabberProject | undefined, finishes = 0): CrawlState {
  const results = projectResults(project);
  return { pages: results.pages ?? 0, queued: 0, errors: 0, current: '', running: results.running ?? false, files: results.files ?? [], finishes };
}

export const startedCrawl = (startUrl: string): CrawlState =>
  ({ pages: 0, queued: 0, errors: 0, current: startUrl.trim(), running: true, files: [], finishes: 0 });

export type Finished = Extract<GrabberEvent, { type: 'finished' }>;
/** What a "finished" asks of the sheet: the first it sees of a run moves to step 3 (also when that is
 * the last, the sheet having opened between the two); the last one toasts and takes the stored files. */
export type CrawlOutcome = { moveToResults: boolean; last: Finished | null };

const NOTHING: CrawlOutcome = { moveToResults: false, last: null };

/** The crawl after one "grabber" event; events of other projects change nothing. */
export function reduceCrawl(crawl: CrawlState, projectId: string | null, update: GrabberProjectEvent): { crawl: CrawlState; outcome: CrawlOutcome } {
  if (projectId === null || update.project_id !== projectId) return { crawl, outcome: NOTHING };
  const e = update.event;
  switch (e.type) {
    case 'pageVisited':
      return { crawl: { ...crawl, pages: e.pages, queued: e.queued, current: e.url, running: true, finishes: 0 }, outcome: NOTHING };
    case 'fileFound':
      return { crawl: { ...crawl, files: [...crawl.files, e.file], finishes: 0 }, outcome: NOTHING };
    case 'pageError':
      return { crawl: { ...crawl, errors: crawl.errors + 1, finishes: 0 }, outcome: NOTHING };
    case 'finished': {
      const finishes = runFinishes(crawl.finishes, e.type);
      return {
        crawl: { ...crawl, pages: e.pages, running: false, current: '', finishes },
        outcome: { moveToResults: finishes === 1 || crawl.running, last: finishes === 2 ? e : null },
      };
    }
  }
}

/** The stored project's files in place of those the events brought (they carry the sizes). */
export function withStoredFiles(crawl: CrawlState, project: GrabberProject | undefined): CrawlState {
  const files = projectResults(project).files;
  return files ? { ...crawl, files } : crawl;
}

/** The toast of a crawl's end. */
export function finishedToast(e: Pick<Finished, 'cancelled' | 'files' | 'pages'>): { title: string; files: number; pages: number } {
  return { title: e.cancelled ? markText('Crawl stopped') : markText('Crawl finished'), files: e.files, pages: e.pages };
}

/** The crawl bar: a fraction while pages wait, null (indeterminate) while running without, 1 when over. */
export function crawlProgress(crawl: Pick<CrawlState, 'pages' | 'queued' | 'running'>): number | null {
  if (!crawl.running) return 1;
  return crawl.queued > 0 ? crawl.pages / (crawl.pages + crawl.queued) : null;
}

/** The last eight files, newest first. */
export const latestFiles = (files: readonly FoundFile[]): FoundFile[] => files.slice(-8).reverse();

// Step 3.

/** Files newly in the list join the selection; choices made stay. */
export function joinSelection(selection: ReadonlySet<string>, before: readonly FoundFile[], after: readonly FoundFile[]): Set<string> {
  const known = new Set(before.map((f) => f.url));
  const next = new Set(selection);
  for (const f of after) if (!known.has(f.url)) next.add(f.url);
  return next;
}

/** "All", then each group that has files (other last), with counts. */
export function groupCounts(files: readonly FoundFile[]): { id: GroupFilter; count: number }[] {
  const counts = new Map<GroupFilter, number>();
  for (const f of files) counts.set(groupOf(f.fileName), (counts.get(groupOf(f.fileName)) ?? 0) + 1);
  const order: GroupFilter[] = [...FILE_GROUPS.map((g) => g.id), 'other'];
  return [{ id: 'all', count: files.length }, ...order.filter((id) => counts.has(id)).map((id) => ({ id, count: counts.get(id)! }))];
}

/** The files of the group whose name or address holds the text, case ignored. */
export function shownFiles(files: readonly FoundFile[], group: GroupFilter, search: string): FoundFile[] {
  const needle = search.trim().toLowerCase();
  return files.filter((f) => (group === 'all' || groupOf(f.fileName) === group)
    && (needle === '' || f.fileName.toLowerCase().includes(needle) || f.url.toLowerCase().includes(needle)));
}

export type SelectAll = 'none' | 'some' | 'all';

export function selectAllState(shown: readonly FoundFile[], selection: ReadonlySet<string>): SelectAll {
  const chosen = shown.filter((f) => selection.has(f.url)).length;
  return chosen === 0 ? 'none' : chosen === shown.length ? 'all' : 'some';
}

/** All shown selected: deselects them; else selects them all. Files not shown keep their state. */
export function toggleShown(shown: readonly FoundFile[], selection: ReadonlySet<string>): Set<string> {
  const next = new Set(selection);
  const all = shown.length > 0 && selectAllState(shown, selection) === 'all';
  for (const f of shown) {
    if (all) next.delete(f.url);
    else next.add(f.url);
  }
  return next;
}

export function toggleFile(selection: ReadonlySet<string>, url: string): Set<string> {
  const next = new Set(selection);
  if (!next.delete(url)) next.add(url);
  return next;
}

/** How many are selected and the sum of their known sizes. */
export function selectionSummary(files: readonly FoundFile[], selection: ReadonlySet<string>): { count: number; bytes: number } {
  let count = 0;
  let bytes = 0;
  for (const f of files) {
    if (!selection.has(f.url)) continue;
    count += 1;
    bytes += f.size ?? 0;
  }
  return { count, bytes };
}

/** The selected addresses, in list order. */
export const selectedUrls = (files: readonly FoundFile[], selection: ReadonlySet<string>): string[] =>
  files.filter((f) => selection.has(f.url)).map((f) => f.url);

/** The save folder sent: null for an empty field, which leaves the folder to the back end. */
export const saveDirArg = (text: string): string | null => (text.trim() === '' ? null : text);

/** The number the toast names: the answer, or the number sent when the answer is 0. */
export const addedCount = (answer: number, sent: number): number => (answer > 0 ? answer : sent);

/** The sheet as it opens: the project's step, name, settings and results, or a new project. */
export function initialSheet(project: GrabberProject | undefined, settings: Pick<Settings, 'grabber'> | null | undefined,
  finishes = 0) {
  const crawl = initialCrawl(project, finishes);
  return {
    step: (crawl.files.length > 0 ? 3 : 0) as Step,
    name: project?.name ?? '',
    config: project ? { ...newProjectConfig(settings), ...(project.config as Partial<GrabberConfig>) } : newProjectConfig(settings),
    projectId: project?.id ?? null,
    crawl,
  };
}
