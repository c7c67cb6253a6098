import { expect, test } from 'vitest';
import { confirmLabel, deleteLook, filesNote, type DeleteRequest } from './delete_texts';

const one: DeleteRequest = { count: 1, name: 'a.zip', trash: false, withFiles: false, useTrash: true };

test.each<[string, Partial<DeleteRequest>, object]>([
  ['to the trash', {}, { title: 'Move to trash?', text: '“a.zip” will move to the trash. You can restore it from there.', checkbox: true, hint: true, permanent: false }],
  ['several to the trash', { count: 3 }, { text: '3 downloads will move to the trash. You can restore it from there.' }],
  ['from the trash', { trash: true }, { title: 'Delete permanently?', text: '“a.zip” will be removed from the list.', checkbox: true, hint: false, permanent: true }],
  ['with the trash off', { useTrash: false }, { title: 'Delete permanently?', hint: true, permanent: true }],
  ['several, permanent', { count: 2, trash: true }, { text: '2 downloads will be removed from the list.' }],
  ['with files, the trash in use', { withFiles: true }, {
    title: 'Delete with files?', text: '“a.zip” will move to the trash and its file to the desktop’s trash.', checkbox: false, hint: false,
  }],
  ['several with files, the trash in use', { withFiles: true, count: 4 }, { text: '4 downloads will move to the trash and their files to the desktop’s trash.' }],
  ['with files, the trash off', { withFiles: true, useTrash: false }, {
    title: 'Delete with files?', text: '“a.zip” and its downloaded file will be deleted. The file can\'t be restored.', permanent: true,
  }],
  ['several with files from the trash', { withFiles: true, count: 4, trash: true }, { text: '4 downloads and their files will be deleted. The files can\'t be restored.' }],
  ['an item that is gone', { name: null }, { text: '“this download” will move to the trash. You can restore it from there.' }],
])('%s', (_, change, look) => expect(deleteLook({ ...one, ...change })).toMatchObject(look));

test.each([[false, false, 'Move to trash'], [true, false, 'Delete'], [false, true, 'Delete with files'], [true, true, 'Delete with files']])(
  'permanent %s, files %s: %s', (permanent, files, label) => expect(confirmLabel(permanent, files)).toBe(label));

test.each([
  ['permanent', true, true, 1, 0, null],
  ['no files', false, false, 1, 0, null],
  ['every file has a trash', false, true, 3, 0, 'The files go to the desktop’s trash, where you can restore them.'],
  ['the one file has none', false, true, 1, 1, 'Its disk has no trash: the file will be deleted for good.'],
  ['some files have none', false, true, 3, 1, 'Some files are on a disk without a trash: those will be deleted for good.'],
] as const)('the files note: %s', (_why, permanent, files, count, lacking, note) => {
  expect(filesNote(permanent, files, count, lacking)).toBe(note);
});
