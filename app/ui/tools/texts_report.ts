// The language tables against the keys the pages use: per language the missing keys, the stale
// keys no view uses, the texts whose placeholders differ from the English text's, and the plural
// objects whose categories are not exactly the language's.

import { LANGUAGES, type LanguageCode } from '../texts/languages';
import { ENGLISH, loadTable, TABLES, type LanguageTable, type PluralText } from '../texts/tables';
import { collectKeys } from './texts_keys';

export type LanguageReport = {
  code: LanguageCode;
  missing: string[];
  stale: string[];
  placeholders: { key: string; form: string; want: string[]; got: string[] }[];
  plurals: { key: string; want: string[]; got: string[] }[];
};

const PLACEHOLDER = /\{([^{}]+)\}/g;

function placeholdersOf(text: string): string[] {
  return [...new Set([...text.matchAll(PLACEHOLDER)].map((m) => m[1]!))].sort();
}

const sameList = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((x, i) => x === b[i]);

/** The plural categories of a language's rules, as the pages' `Intl.PluralRules` gives them. */
export function pluralCategories(code: string): string[] {
  return [...new Intl.PluralRules(code).resolvedOptions().pluralCategories].sort();
}

/** The keys of the pages: those their sources use and the English table's plural objects. */
export function usedKeys(root: string): string[] {
  return [...new Set([...collectKeys(root), ...Object.keys(ENGLISH)])].sort();
}

/** One language's table against the keys. */
export function checkTable(code: LanguageCode, table: LanguageTable, keys: readonly string[]): LanguageReport {
  const known = new Set(keys);
  const report: LanguageReport = { code, missing: [], stale: [], placeholders: [], plurals: [] };
  const categories = pluralCategories(code);
  for (const key of keys) {
    if (!Object.prototype.hasOwnProperty.call(table, key)) report.missing.push(key);
  }
  for (const [key, entry] of Object.entries(table)) {
    if (!known.has(key)) {
      report.stale.push(key);
      continue;
    }
    const want = placeholdersOf(key);
    const forms: [string, string][] = typeof entry === 'string' ? [['text', entry]] : Object.entries(entry as PluralText) as [string, string][];
    for (const [form, text] of forms) {
      const got = placeholdersOf(text);
      if (!sameList(got, want)) report.placeholders.push({ key, form, want, got });
    }
    if (typeof entry !== 'string') {
      const got = Object.keys(entry).sort();
      if (!sameList(got, categories)) report.plurals.push({ key, want: categories, got });
    }
  }
  return report;
}

/** Every language but English against the keys (its table loaded); one without a table misses them all. */
export async function checkTexts(keys: readonly string[]): Promise<LanguageReport[]> {
  const others = LANGUAGES.filter((l) => l.code !== 'en');
  await Promise.all(others.map((l) => loadTable(l.code)));
  return others.map((l) => checkTable(l.code, TABLES[l.code] ?? {}, keys));
}

export const faultCount = (r: LanguageReport) => r.missing.length + r.stale.length + r.placeholders.length + r.plurals.length;

