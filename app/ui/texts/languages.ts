// The languages the pages speak, how one is chosen, and the current one.

export type LanguageCode =
  | 'en' | 'cs' | 'de' | 'es' | 'fr' | 'id' | 'it' | 'pt' | 'ru' | 'tr' | 'vi' | 'zh' | 'ar';

export interface Language {
  code: LanguageCode;
  name: string;
}

/** In the order the language choice lists them, each with the name it shows. */
export const LANGUAGES: readonly Language[] = [
  { code: 'en', name: 'English' },
  { code: 'cs', name: 'Čeština' },
  { code: 'de', name: 'Deutsch' },
  { code: 'es', name: 'Español' },
  { code: 'fr', name: 'Français' },
  { code: 'id', name: 'Bahasa Indonesia' },
  { code: 'it', name: 'Italiano' },
  { code: 'pt', name: 'Português (Brasil)' },
  { code: 'ru', name: 'Русский' },
  { code: 'tr', name: 'Türkçe' },
  { code: 'vi', name: 'Tiếng Việt' },
  { code: 'zh', name: '简体中文' },
  { code: 'ar', name: 'العربية' },
];

const RIGHT_TO_LEFT: ReadonlySet<LanguageCode> = new Set<LanguageCode>(['ar']);

export function isRightToLeft(code: LanguageCode): boolean {
  return RIGHT_TO_LEFT.has(code);
}

/** The listed language whose code is the part of the text before the first "-" or "_". */
export function matchLanguage(text: string): LanguageCode | null {
  const primary = text.toLowerCase().split(/[-_]/, 1)[0] ?? '';
  return LANGUAGES.find((l) => l.code === primary)?.code ?? null;
}

const TRADITIONAL_CHINESE = /^zh[-_](hant|tw|hk|mo)(?:$|[-_])/i;

/**
 * The language for the setting `general.language` (empty: "Same as the system") and the
 * browser's preferred languages, in order (else the single language it names, when given).
 */
export function resolveLanguage(setting: string, preferred: readonly string[], single?: string): LanguageCode {
  if (setting !== '') return matchLanguage(setting) ?? 'en';
  for (const entry of preferred.length > 0 ? preferred : single ? [single] : []) {
    if (TRADITIONAL_CHINESE.test(entry)) continue;
    const code = matchLanguage(entry);
    if (code) return code;
  }
  return 'en';
}

/** The browser's preferred languages: the list, else the single one, else English. */
export function browserLanguages(nav: Pick<Navigator, 'languages' | 'language'> | undefined =
  typeof navigator === 'undefined' ? undefined : navigator): readonly string[] {
  if (nav?.languages && nav.languages.length > 0) return nav.languages;
  if (nav?.language) return [nav.language];
  return ['en'];
}

/** The locale dates and numbers use: the code, with Latin digits for Arabic. */
export function localeOf(code: LanguageCode): string {
  return code === 'ar' ? 'ar-u-nu-latn' : code;
}

let current: LanguageCode = 'en';
let pluralRules = new Intl.PluralRules('en');

export function currentLanguage(): LanguageCode {
  return current;
}

/** The plural rules of the current language. */
export function currentPluralRules(): Intl.PluralRules {
  return pluralRules;
}

export function formatLocale(): string {
  return localeOf(current);
}

/**
 * Resolves the setting, makes the result current and sets the document's `lang` and `dir`.
 * The root calls it on every render, so a changed setting takes effect at once.
 */
export function setLanguage(setting: string, preferred: readonly string[] = browserLanguages()): LanguageCode {
  const code = resolveLanguage(setting, preferred);
  if (code !== current) {
    current = code;
    pluralRules = new Intl.PluralRules(localeOf(code));
  }
  if (typeof document !== 'undefined') {
    const root = document.documentElement;
    if (root.lang !== code) root.lang = code;
    const dir = isRightToLeft(code) ? 'rtl' : 'ltr';
    if (root.dir !== dir) root.dir = dir;
  }
  return code;
}
