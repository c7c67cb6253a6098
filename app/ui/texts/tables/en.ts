// English: the keys are the English texts, so the table holds only the plural objects.
import type { LanguageTable } from './table';

export const en: LanguageTable = {
  '{count} downloads added': { one: '{count} download added', other: '{count} downloads added' },
  '{count} downloads imported': { one: '{count} download imported', other: '{count} downloads imported' },
  '{count} chunks': { one: '{count} chunk', other: '{count} chunks' },
  '{count} phone retries': { one: '{count} phone retry', other: '{count} phone retries' },
  '{count} segments': { one: '{count} segment', other: '{count} segments' },
  '+ {count} more connections': { one: '+ {count} more connection', other: '+ {count} more connections' },
};
