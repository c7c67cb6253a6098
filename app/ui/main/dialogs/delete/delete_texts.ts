// What the delete dialog says and does for its request: permanent when opened from the trash or
// with the trash turned off (a missing setting counts as on); the title, the text, the button, and
// whether the files go too.

import { t } from '../../../texts';

export type DeleteRequest = { count: number; name: string | null; trash: boolean; withFiles: boolean; useTrash: boolean };

export type DeleteLook = { title: string; text: string; checkbox: boolean; hint: boolean; permanent: boolean };

export function deleteLook(r: DeleteRequest): DeleteLook {
  const permanent = r.trash || !r.useTrash;
  const name = r.name ?? t('this download');
  const one = r.count === 1;
  const title = r.withFiles ? t('Delete with files?') : permanent ? t('Delete permanently?') : t('Move to trash?');
  const text = r.withFiles && !permanent
    ? one
      ? t('“{name}” will move to the trash and its file to the desktop’s trash.', { name })
      : t('{count} downloads will move to the trash and their files to the desktop’s trash.', { count: r.count })
    : r.withFiles
    ? one
      ? t('“{name}” and its downloaded file will be deleted. The file can\'t be restored.', { name })
      : t('{count} downloads and their files will be deleted. The files can\'t be restored.', { count: r.count })
    : permanent
      ? one ? t('“{name}” will be removed from the list.', { name }) : t('{count} downloads will be removed from the list.', { count: r.count })
      : one
        ? t('“{name}” will move to the trash. You can restore it from there.', { name })
        : t('{count} downloads will move to the trash. You can restore it from there.', { count: r.count });
  return { title, text, checkbox: !r.withFiles, hint: !r.trash && !r.withFiles, permanent };
}

// The confirm button's text while the files are (or are not) to be deleted.
export function confirmLabel(permanent: boolean, deletingFiles: boolean): string {
  return deletingFiles ? t('Delete with files') : permanent ? t('Delete') : t('Move to trash');
}

// What happens to the files while they are to be deleted with the trash in use: they go to the
// desktop's trash, except those on a disk without one (`lacking` of `count`), which are deleted
// for good. Null otherwise.
export function filesNote(permanent: boolean, deletingFiles: boolean, count: number, lacking: number): string | null {
  if (permanent || !deletingFiles) return null;
  if (lacking === 0) return t('The files go to the desktop’s trash, where you can restore them.');
  return count === 1 && lacking === 1
    ? t('Its disk has no trash: the file will be deleted for good.')
    : t('Some files are on a disk without a trash: those will be deleted for good.');
}
