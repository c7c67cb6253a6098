// @vitest-environment jsdom
import { afterEach, beforeAll, expect, test } from 'vitest';
import { LANGUAGES, setLanguage } from '../languages';
import { t } from '../translate';
import { hasTable, loadTable, TABLES, type PluralText } from '.';

beforeAll(async () => {
  expect(await Promise.all(LANGUAGES.map((l) => loadTable(l.code)))).toEqual(LANGUAGES.map(() => true));
});
afterEach(() => {
  setLanguage('en');
});

test.each(LANGUAGES.map((l) => l.code))('%s: its table is here, lang and dir are set, a key of no table shows English', (code) => {
  expect(hasTable(code)).toBe(true);
  setLanguage(code);
  expect([document.documentElement.lang, document.documentElement.dir]).toEqual([code, code === 'ar' ? 'rtl' : 'ltr']);
  expect(t('Nothing is called {this}', { this: 'so' })).toBe('Nothing is called so');
  if (code !== 'en') expect(t('Settings')).not.toBe('Settings');
});

test.each([
  { code: 'cs', forms: ['one', 'few', 'other', 'other'] },
  { code: 'ru', forms: ['one', 'few', 'many', 'one'] },
  { code: 'ar', forms: ['one', 'two', 'few', 'many'] },
] as const)('$code: "{count} downloads added" for 1, 2, 5 and 21 takes the forms $forms', ({ code, forms }) => {
  setLanguage(code);
  const entry = TABLES[code]!['{count} downloads added'] as PluralText;
  expect([1, 2, 5, 21].map((count) => t('{count} downloads added', { count })))
    .toEqual(forms.map((form, i) => entry[form]!.replace('{count}', String([1, 2, 5, 21][i]))));
});

test.each([
  ['{count} items', '1 item', '2 items'],
  ['{count} downloads moved', '1 download moved', '2 downloads moved'],
  ['Applies to {count} downloads.', 'Applies to 1 download.', 'Applies to 2 downloads.'],
  ['… {count} files …', '… 1 file …', '… 2 files …'],
])('en: "%s" names one thing in the singular', (key, one, two) => {
  setLanguage('en');
  expect([t(key, { count: 1 }), t(key, { count: 2 })]).toEqual([one, two]);
});
