// Every language's table by its code. English is always here; each other table is its own
// chunk, loaded when its language is chosen (`loadTable`). A language whose table has not loaded
// (or a key missing from its table) shows the English text.
import type { LanguageCode } from '../languages';
import { en } from './en';
import type { LanguageTable } from './table';

type OtherCode = Exclude<LanguageCode, 'en'>;

const LOADERS: Readonly<Record<OtherCode, () => Promise<LanguageTable>>> = {
  cs: () => import('./cs').then((m) => m.cs),
  de: () => import('./de').then((m) => m.de),
  es: () => import('./es').then((m) => m.es),
  fr: () => import('./fr').then((m) => m.fr),
  id: () => import('./id').then((m) => m.id),
  it: () => import('./it').then((m) => m.it),
  pt: () => import('./pt').then((m) => m.pt),
  ru: () => import('./ru').then((m) => m.ru),
  tr: () => import('./tr').then((m) => m.tr),
  vi: () => import('./vi').then((m) => m.vi),
  zh: () => import('./zh').then((m) => m.zh),
  ar: () => import('./ar').then((m) => m.ar),
};

/** The tables loaded so far. */
export const TABLES: Partial<Record<LanguageCode, LanguageTable>> = { en };

const loading = new Map<LanguageCode, Promise<boolean>>();

/** Whether the language's table is here, so that its texts show at once. */
export function hasTable(code: LanguageCode): boolean {
  return TABLES[code] !== undefined;
}

/**
 * Loads the language's table once; resolves true when it is here, false when its chunk could
 * not be loaded (the language then shows English, and the next call tries again).
 */
export function loadTable(code: LanguageCode): Promise<boolean> {
  if (code === 'en' || hasTable(code)) return Promise.resolve(true);
  let pending = loading.get(code);
  if (!pending) {
    pending = LOADERS[code]().then(
      (table) => {
        TABLES[code] = table;
        return true;
      },
      (error: unknown) => {
        loading.delete(code);
        console.warn(`the ${code} texts could not be loaded`, error);
        return false;
      },
    );
    loading.set(code, pending);
  }
  return pending;
}

export { en as ENGLISH };
export type { LanguageTable, PluralCategory, PluralText } from './table';
