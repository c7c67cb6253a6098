// The languages of the pages and the choice among them.

export const languages = [
  ['en', 'English'], ['cs', 'Čeština'], ['de', 'Deutsch'], ['es', 'Español'], ['fr', 'Français'],
  ['id', 'Bahasa Indonesia'], ['it', 'Italiano'], ['pt', 'Português (Brasil)'], ['ru', 'Русский'],
  ['tr', 'Türkçe'], ['vi', 'Tiếng Việt'], ['zh', '简体中文'], ['ar', 'العربية'],
] as const;

export type LanguageCode = (typeof languages)[number][0];

const codes = new Set<string>(languages.map(([code]) => code));

function match(text: string): LanguageCode | null {
  const code = text.toLowerCase().split(/[-_]/)[0] ?? '';
  return codes.has(code) ? (code as LanguageCode) : null;
}

const traditionalChinese = /^zh[-_](hant|tw|hk|mo)/i;

// The language of a `general.language` value: its match, else English; the empty value follows
// the browser's preferred languages (traditional Chinese skipped), else English.
export function resolveLanguage(setting: string, preferred: readonly string[], single?: string): LanguageCode {
  if (setting !== '') return match(setting) ?? 'en';
  const tried = preferred.length ? preferred : single ? [single] : [];
  for (const entry of tried) {
    if (traditionalChinese.test(entry)) continue;
    const found = match(entry);
    if (found) return found;
  }
  return 'en';
}
