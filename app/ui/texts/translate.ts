// The translate functions: an English key looked up in the current language's table, its
// plural form chosen by the language's rules, and its placeholders filled.
import { cloneElement, createElement, isValidElement, type ReactNode } from 'react';
import { inlineValue } from './format/bidi';
import { currentLanguage, currentPluralRules } from './languages';
import { ENGLISH, TABLES, type LanguageTable, type PluralText } from './tables';

export type TextValues = Readonly<Record<string, unknown>>;

const ENGLISH_RULES = new Intl.PluralRules('en');
const PLACEHOLDER = /\{([^{}]+)\}/g;

/**
 * The placeholders whose values are names, addresses, titles, paths or messages from servers and
 * users: each such value is isolated in the text it fills, so that none reorders the words around it.
 */
export const ISOLATED_PLACEHOLDERS: ReadonlySet<string> = new Set([
  'name', 'address', 'folder', 'path', 'title', 'host', 'url', 'error', 'message', 'file', 'queue', 'queues',
  'category', 'mirror', 'search',
]);

/** A table's own entry: keys such as "constructor" are texts, not members of every object. */
function entryOf(table: LanguageTable | undefined, key: string): string | PluralText | undefined {
  return table && Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
}

/**
 * The text of `key` for `count` in `table` (the language's own, if any), by `rules`:
 * the language's text, else the English table's, else the key itself.
 */
export function pickText(
  key: string,
  count: number,
  table: LanguageTable | undefined,
  rules: Intl.PluralRules,
): string {
  const entry = entryOf(table, key) ?? entryOf(ENGLISH, key);
  if (entry === undefined) return key;
  if (typeof entry === 'string') return entry;
  const own = entry[rules.select(count)] ?? entry.other;
  if (own !== undefined) return own;
  const english = entryOf(ENGLISH, key);
  if (english !== undefined && typeof english !== 'string') {
    return english[ENGLISH_RULES.select(count)] ?? english.other ?? key;
  }
  return key;
}

function has(values: TextValues, name: string): boolean {
  return Object.prototype.hasOwnProperty.call(values, name) && values[name] !== undefined;
}

function countOf(values: TextValues | undefined, anyValue: boolean): number {
  const count = values?.count;
  if (count === undefined || count === null) return 0;
  if (!anyValue && typeof count !== 'number' && typeof count !== 'string') return 0;
  return Number(count);
}

function currentText(key: string, count: number): string {
  return pickText(key, count, TABLES[currentLanguage()], currentPluralRules());
}

/** Replaces every placeholder named among the values; other placeholders stay as written. */
export function fillPlaceholders(text: string, values: TextValues): string {
  return text.replace(PLACEHOLDER, (whole, name: string) => {
    if (!has(values, name)) return whole;
    const value = String(values[name]);
    return ISOLATED_PLACEHOLDERS.has(name) ? inlineValue(value) : value;
  });
}

/** The translated text of an English key, placeholders filled. */
export function t(key: string, values?: TextValues): string {
  const text = currentText(key, countOf(values, true));
  return values ? fillPlaceholders(text, values) : text;
}

/**
 * Like `t`, but a value may be a page element: the text is split at its placeholders and each
 * one with a value is replaced by it, giving text pieces and elements in order.
 */
export function tRich(key: string, values: Readonly<Record<string, ReactNode>> = {}): ReactNode[] {
  const text = currentText(key, countOf(values, false));
  const pieces: ReactNode[] = [];
  const pushText = (piece: string) => {
    if (piece === '') return;
    const last = pieces.length - 1;
    if (typeof pieces[last] === 'string') pieces[last] = `${pieces[last] as string}${piece}`;
    else pieces.push(piece);
  };
  let at = 0;
  for (const match of text.matchAll(PLACEHOLDER)) {
    const index = match.index ?? 0;
    pushText(text.slice(at, index));
    const name = match[1] ?? '';
    const value = values[name];
    const isolated = ISOLATED_PLACEHOLDERS.has(name);
    if (!has(values, name)) pushText(match[0]);
    else if (isValidElement(value)) {
      const element = cloneElement(value, { key: isolated ? undefined : `${name}@${index}` });
      pieces.push(isolated ? createElement('bdi', { key: `${name}@${index}` }, element) : element);
    } else if (typeof value === 'string' || typeof value === 'number') pushText(isolated ? inlineValue(String(value)) : String(value));
    else pieces.push(value);
    at = index + match[0].length;
  }
  pushText(text.slice(at));
  return pieces;
}

/**
 * Marks an English key in a constant table, so that it is translated when shown rather than
 * when the table is built. Returns its argument unchanged.
 */
export function markText<T extends string>(key: T): T {
  return key;
}
