// Every language's table by its code. A language without a table (or a key missing from
// its table) shows the English text.
import type { LanguageCode } from '../languages';
import { en } from './en';
import type { LanguageTable } from './table';

export const TABLES: Partial<Record<LanguageCode, LanguageTable>> = { en };

export { en as ENGLISH };
export type { LanguageTable, PluralCategory, PluralText } from './table';
