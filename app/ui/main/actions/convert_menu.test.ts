import { beforeEach, expect, test, vi } from 'vitest';
import type { DownloadItem, MediaInfo } from '../../shell/records/generated';
import type { MenuEntry } from '../../shell/stores/ui_store';
import type { ItemActions } from './item_actions';
import { itemMenuEntries } from './item_menu';

const media = vi.hoisted(() => ({ quickConvert: vi.fn(), openToolsWindow: vi.fn() }));
vi.mock('../../shell/media/quick_convert', () => media);

type Item = Extract<MenuEntry, { type: 'item' }>;
const item = (id: string, fileName: string, duration: number | null = null) =>
  ({ id, status: 'completed', trashed: false, queueId: null, fileName, saveDir: '/d', media: { duration } as MediaInfo }) as DownloadItem;

function menu(list: DownloadItem[]) {
  const actions = new Proxy({}, { get: () => vi.fn() }) as unknown as ItemActions;
  return itemMenuEntries(list.map((i) => i.id), { items: Object.fromEntries(list.map((i) => [i.id, i])), queues: [] }, actions, { openDialog: vi.fn() });
}
const labels = (entries: MenuEntry[]) => entries.map((e) => (e.type === 'item' ? e.label : '—'));
const sub = (entries: MenuEntry[], label: string) => (entries.find((e) => e.type === 'item' && e.label === label) as Item | undefined)?.submenu;

beforeEach(() => vi.clearAllMocks());

test('one finished mp4 offers both submenus after "Show in folder"', () => {
  const entries = menu([item('a', 'clip.mp4', 30)]);
  expect(labels(entries).slice(0, 5)).toEqual(['Open', 'Show in folder', '—', 'Convert to', 'Make smaller']);
  expect(labels(sub(entries, 'Convert to')!)).toEqual(['MP3', 'WebM', 'GIF', '—', 'More…']);
  expect(labels(sub(entries, 'Make smaller')!)).toEqual(['Discord · 20 MB', 'E-mail · 25 MB', 'WhatsApp · 16 MB', '—', 'Custom size…']);
});

test.each([
  [61, ['MP3', 'WebM']],
  [60, ['MP3', 'WebM', 'GIF']],
  [null, ['MP3', 'WebM', 'GIF']],
])('a clip of %s s offers %j', (duration, targets) => {
  expect(labels(sub(menu([item('a', 'clip.mp4', duration)]), 'Convert to')!).slice(0, -2)).toEqual(targets);
});

test.each([
  ['two items selected', [item('a', 'clip.mp4'), item('b', 'photo.jpg')]],
  ['an archive', [item('a', 'archive.zip')]],
  ['an unfinished picture', [{ ...item('a', 'photo.jpg'), status: 'downloading' } as DownloadItem]],
])('%s: no conversion entries', (_name, list) => {
  expect(labels(menu(list))).not.toContain('Convert to');
  expect(labels(menu(list))).not.toContain('Make smaller');
});

test('the entries run the quick conversion or open the tools window', () => {
  const clip = item('a', 'song.M4B');
  const entries = menu([clip]);
  const convert = sub(entries, 'Convert to')!;
  expect(labels(convert)).toEqual(['MP3', 'WAV', 'FLAC', '—', 'More…']);
  (convert[0] as Item).run!();
  expect(media.quickConvert).toHaveBeenCalledWith(clip, 'mp3');
  (convert[4] as Item).run!();
  expect(media.openToolsWindow).toHaveBeenLastCalledWith({ tab: 'convert', paths: ['/d/song.M4B'] });
  const shrink = sub(entries, 'Make smaller')!;
  (shrink[2] as Item).run!();
  expect(media.openToolsWindow).toHaveBeenLastCalledWith({ tab: 'shrink', paths: ['/d/song.M4B'], preset: 'whatsapp' });
  (shrink[4] as Item).run!();
  expect(media.openToolsWindow).toHaveBeenLastCalledWith({ tab: 'shrink', paths: ['/d/song.M4B'], preset: 'custom' });
});
