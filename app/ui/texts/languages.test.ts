import { expect, test } from 'vitest';
import { resolveLanguage } from './languages';

test.each<[string, string[], string | undefined, string]>([
  ['pt-BR', [], undefined, 'pt'],
  ['DE', [], undefined, 'de'],
  ['xx', ['de'], undefined, 'en'],
  ['', ['zh-TW', 'fr-FR'], undefined, 'fr'],
  ['', ['zh_Hant_HK', 'zh-CN'], undefined, 'zh'],
  ['', ['ja', 'it'], undefined, 'it'],
  ['', [], 'ru-RU', 'ru'],
  ['', [], undefined, 'en'],
  ['', ['ja'], undefined, 'en'],
])('setting %j with %j (%s) is %s', (setting, preferred, single, code) => {
  expect(resolveLanguage(setting, preferred, single)).toBe(code);
});
