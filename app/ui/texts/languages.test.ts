// @vitest-environment jsdom
import { afterEach, describe, expect, test } from 'vitest';
import { formatLocale, LANGUAGES, resolveLanguage, setLanguage } from './languages';

afterEach(() => {
  setLanguage('en');
});

describe('resolveLanguage', () => {
  test.each([
    { setting: 'pt-BR', preferred: ['en'], expected: 'pt', why: 'a region tag names its language' },
    { setting: 'PT_br', preferred: ['en'], expected: 'pt', why: 'case and underscore' },
    { setting: 'xx', preferred: ['de'], expected: 'en', why: 'an unlisted setting is English, not the system' },
    { setting: 'zh-TW', preferred: ['de'], expected: 'zh', why: 'a setting is never skipped as traditional' },
    { setting: '', preferred: ['zh-TW', 'de'], expected: 'de', why: 'traditional Chinese is skipped' },
    { setting: '', preferred: ['zh-Hant-HK', 'zh_hk', 'ZH-MO', 'fr'], expected: 'fr', why: 'every traditional form, any case' },
    { setting: '', preferred: ['zh-CN', 'de'], expected: 'zh', why: 'simplified Chinese' },
    { setting: '', preferred: ['zh-twx', 'de'], expected: 'zh', why: 'only whole subtags mark traditional' },
    { setting: '', preferred: ['xx', 'ja', 'ru-RU'], expected: 'ru', why: 'the first match wins' },
    { setting: '', preferred: ['xx'], expected: 'en', why: 'no match' },
    { setting: '', preferred: [], expected: 'en', why: 'nothing preferred' },
  ])('$setting with $preferred → $expected ($why)', ({ setting, preferred, expected }) => {
    expect(resolveLanguage(setting, preferred)).toBe(expected);
  });

  test.each([
    { preferred: [], single: 'ru-RU', expected: 'ru' },
    { preferred: ['it'], single: 'ru-RU', expected: 'it' },
  ])('the single language $single counts only when the list $preferred is empty', ({ preferred, single, expected }) => {
    expect(resolveLanguage('', preferred, single)).toBe(expected);
  });
});

describe('setLanguage', () => {
  test.each([
    { setting: 'ar', lang: 'ar', dir: 'rtl', locale: 'ar-u-nu-latn' },
    { setting: 'de-AT', lang: 'de', dir: 'ltr', locale: 'de' },
    { setting: '', lang: 'vi', dir: 'ltr', locale: 'vi' },
  ])('$setting sets lang $lang, dir $dir and the locale $locale', ({ setting, lang, dir, locale }) => {
    expect(setLanguage(setting, ['vi-VN'])).toBe(lang);
    expect(document.documentElement.lang).toBe(lang);
    expect(document.documentElement.dir).toBe(dir);
    expect(formatLocale()).toBe(locale);
  });

  test('switching back from Arabic lays the page out left to right again', () => {
    setLanguage('ar');
    setLanguage('fr');
    expect(document.documentElement.dir).toBe('ltr');
  });
});

test('the language list shows each language by its own name, English first and Arabic last', () => {
  expect(LANGUAGES.map((l) => l.code)).toEqual(['en', 'cs', 'de', 'es', 'fr', 'id', 'it', 'pt', 'ru', 'tr', 'vi', 'zh', 'ar']);
  expect(LANGUAGES.find((l) => l.code === 'cs')?.name).toBe('Čeština');
  expect(LANGUAGES.find((l) => l.code === 'ar')?.name).toBe('العربية');
});
