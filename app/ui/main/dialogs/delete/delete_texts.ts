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
  const text = r.withFiles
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
