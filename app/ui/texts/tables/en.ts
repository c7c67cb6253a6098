// English: the keys are the English texts, so the table holds only the plural objects.
import type { LanguageTable } from './table';

export const en: LanguageTable = {
  '{count} downloads added': { one: '{count} download added', other: '{count} downloads added' },
  '{count} downloads imported': { one: '{count} download imported', other: '{count} downloads imported' },
  '{count} chunks': { one: '{count} chunk', other: '{count} chunks' },
  '{count} files': { one: '{count} file', other: '{count} files' },
  '{count} phone retries': { one: '{count} phone retry', other: '{count} phone retries' },
  '{count} segments': { one: '{count} segment', other: '{count} segments' },
  '+ {count} more connections': { one: '+ {count} more connection', other: '+ {count} more connections' },
  '{count} items': { one: '{count} item', other: '{count} items' },
  '{count} links copied': { one: '{count} link copied', other: '{count} links copied' },
  '{count} threads': { one: '{count} thread', other: '{count} threads' },
  '{count} downloads moved': { one: '{count} download moved', other: '{count} downloads moved' },
  '{count} downloads restored': { one: '{count} download restored', other: '{count} downloads restored' },
  '{count} downloads will be removed from the list.': {
    one: '{count} download will be removed from the list.', other: '{count} downloads will be removed from the list.',
  },
  '{count} downloads will move to the trash. You can restore it from there.': {
    one: '{count} download will move to the trash. You can restore it from there.',
    other: '{count} downloads will move to the trash. You can restore it from there.',
  },
  "{count} downloads and their files will be deleted. The files can't be restored.": {
    one: "{count} download and its files will be deleted. The files can't be restored.",
    other: "{count} downloads and their files will be deleted. The files can't be restored.",
  },
  'Applies to {count} downloads.': { one: 'Applies to {count} download.', other: 'Applies to {count} downloads.' },
  'PC + phone internet speed ({count} Relay sessions)': {
    one: 'PC + phone internet speed ({count} Relay session)', other: 'PC + phone internet speed ({count} Relay sessions)',
  },
  '… {count} files …': { one: '… {count} file …', other: '… {count} files …' },
  '{files} on {count} pages': { one: '{files} on {count} page', other: '{files} on {count} pages' },
  'Review {count} files': { one: 'Review {count} file', other: 'Review {count} files' },
  '{count} downloads are running': { one: '{count} download is running', other: '{count} downloads are running' },
  'Download {count} videos': { one: 'Download {count} video', other: 'Download {count} videos' },
  '{count} stalls': { one: '{count} stall', other: '{count} stalls' },
  '{count} link refreshes': { one: '{count} link refresh', other: '{count} link refreshes' },
  'Playlist · {count} videos': { one: 'Playlist · {count} video', other: 'Playlist · {count} videos' },
};
