// @vitest-environment jsdom
import { renderToStaticMarkup } from 'react-dom/server';
import { beforeAll, expect, test } from 'vitest';
import { itemStore } from '../../shell/stores/item_store';
import { collectTexts, listedSections, normaliseText, searchQuery } from './search';
import type { SectionData } from './section_data';
import { SECTIONS } from './section_table';

test.each([
  ['TIMEOUT', 'timeout'],
  ['Čeština', 'cestina'],
  ['Tiếng Việt', 'tieng viet'],
  ['Đường', 'duong'],
])('"%s" is searched as "%s"', (text, normalised) => {
  expect(normaliseText(text)).toBe(normalised);
});

test('the query is trimmed', () => {
  expect(searchQuery('  Réglages ')).toBe('reglages');
});

let data: SectionData;
beforeAll(async () => {
  await itemStore.getState().init();
  window.__vanduMock!.stop();
  const s = itemStore.getState();
  data = { settings: s.settings!, queues: s.queues, categories: s.categories, style: 'glass', bottomOpen: true };
});

const listed = (query: string, d: SectionData) =>
  listedSections(SECTIONS, searchQuery(query), collectTexts(SECTIONS, d, renderToStaticMarkup), (s) => s.label).map((s) => s.id);

test.each([
  { query: 'TIMEOUT', ids: ['connection'] },
  { query: 'proxy', ids: ['proxy'] },
  { query: 'no such words', ids: [] },
  { query: 'Weekdays at 01:00', ids: ['speed', 'scheduler'] },
])('"$query" lists $ids', ({ query, ids }) => {
  expect(listed(query, data)).toEqual(ids);
});

test('a hint of a hidden row is not searched', () => {
  const hint = "Videos, music, documents… start right away in their category's folder";
  expect(listed(hint, data)).toEqual(['general']);
  const off = { ...data, settings: { ...data.settings, general: { ...data.settings.general, showCaptureDialog: false } } };
  expect(listed(hint, off)).toEqual([]);
});

test('a page that fails to draw is left out, the others are searched', () => {
  const broken = [{ id: 'broken', label: 'Broken', icon: 'x', Body: () => { throw new Error('no'); } }, ...SECTIONS];
  const texts = collectTexts(broken, data, renderToStaticMarkup);
  expect(texts.has('broken')).toBe(false);
  expect(texts.get('connection')).toContain('read timeout');
});
