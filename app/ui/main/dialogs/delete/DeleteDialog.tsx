// "Move to trash?", "Delete permanently?" or "Delete with files?" for the chosen downloads. The
// confirm button has the focus; confirming closes the dialog first, then runs the delete action.

import { useEffect, useState } from 'react';
import { itemsWithoutTrash } from '../../../shell/bridge/commands';
import { ModalDialog } from '../../../shell/modal/ModalDialog';
import { useItemStore } from '../../../shell/stores/item_store';
import { t, tRich } from '../../../texts';
import { itemActions } from '../../actions/item_actions';
import { confirmLabel, deleteLook, filesNote } from './delete_texts';
import '../item_dialogs.css';

export type DeleteDialogProps = { ids: string[]; trash: boolean; withFiles?: boolean; onClose: () => void };

export function DeleteDialog({ ids, trash, withFiles = false, onClose }: DeleteDialogProps) {
  const name = useItemStore((s) => (ids[0] !== undefined ? s.items[ids[0]]?.fileName : undefined) ?? null);
  const useTrash = useItemStore((s) => s.settings?.general?.useTrash !== false);
  const [alsoFiles, setAlsoFiles] = useState(false);
  const look = deleteLook({ count: ids.length, name, trash, withFiles, useTrash });
  const files = withFiles || alsoFiles;
  // Before files go with the trash in use: which of them no desktop trash can take (a failed
  // question counts as none).
  const [lacking, setLacking] = useState(0);
  const askTrash = files && !look.permanent;
  useEffect(() => {
    if (!askTrash) return;
    let live = true;
    itemsWithoutTrash(ids).then((found) => live && setLacking(Array.isArray(found) ? found.length : 0), () => {});
    return () => {
      live = false;
    };
  }, [askTrash, ids]);
  const note = filesNote(look.permanent, files, ids.length, lacking);

  const confirm = () => {
    onClose();
    void itemActions.delete(ids, files, look.permanent);
  };
  const footer = (
    <>
      <span className="dialog-footer__space" />
      <button type="button" className="button" onClick={onClose}>{t('Cancel')}</button>
      <button type="button" className="button button--primary item-delete__confirm" onClick={confirm}>
        {confirmLabel(look.permanent, files)}
      </button>
    </>
  );
  return (
    <ModalDialog open onClose={onClose} title={look.title} icon="trash" width={460} footer={footer}
      initialFocus=".item-delete__confirm" className="item-dialog item-delete">
      <p className="item-dialog__text">{look.text}</p>
      {look.checkbox ? (
        <label className="item-dialog__check">
          <input type="checkbox" checked={alsoFiles} onChange={(e) => setAlsoFiles(e.target.checked)} />
          <span>{t('Also delete the downloaded files from disk')}</span>
        </label>
      ) : null}
      {note ? <p className={`item-dialog__hint${lacking > 0 ? ' item-delete__no-trash' : ''}`} role="note">{note}</p> : null}
      {look.hint ? (
        <p className="item-dialog__hint">
          {tRich('Turn confirmation off in Settings → General → {option}.', { option: <em key="option">{t('Confirm before deleting')}</em> })}
        </p>
      ) : null}
    </ModalDialog>
  );
}
