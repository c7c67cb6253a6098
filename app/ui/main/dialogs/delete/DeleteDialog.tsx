// "Move to trash?", "Delete permanently?" or "Delete with files?" for the chosen downloads. The
// confirm button has the focus; confirming closes the dialog first, then runs the delete action.

import { useState } from 'react';
import { ModalDialog } from '../../../shell/modal/ModalDialog';
import { useItemStore } from '../../../shell/stores/item_store';
import { t, tRich } from '../../../texts';
import { itemActions } from '../../actions/item_actions';
import { confirmLabel, deleteLook } from './delete_texts';
import '../item_dialogs.css';

export type DeleteDialogProps = { ids: string[]; trash: boolean; withFiles?: boolean; onClose: () => void };

export function DeleteDialog({ ids, trash, withFiles = false, onClose }: DeleteDialogProps) {
  const name = useItemStore((s) => (ids[0] !== undefined ? s.items[ids[0]]?.fileName : undefined) ?? null);
  const useTrash = useItemStore((s) => s.settings?.general?.useTrash !== false);
  const [alsoFiles, setAlsoFiles] = useState(false);
  const look = deleteLook({ count: ids.length, name, trash, withFiles, useTrash });
  const files = withFiles || alsoFiles;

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
      {look.hint ? (
        <p className="item-dialog__hint">
          {tRich('Turn confirmation off in Settings → General → {option}.', { option: <em key="option">{t('Confirm before deleting')}</em> })}
        </p>
      ) : null}
    </ModalDialog>
  );
}
