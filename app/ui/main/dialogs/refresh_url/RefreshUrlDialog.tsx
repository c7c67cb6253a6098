// "Refresh download address": a new address for an expired link, sent with `update_item`; on
// success the download resumes where it stopped and the dialog closes, a refusal keeps it open.

import { useState } from 'react';
import * as commands from '../../../shell/bridge/commands';
import { ModalDialog } from '../../../shell/modal/ModalDialog';
import { useItem } from '../../../shell/stores/item_store';
import { toast, toastOnError } from '../../../shell/stores/toast_store';
import { t } from '../../../texts';
import { itemActions } from '../../actions/item_actions';
import '../item_dialogs.css';

export function RefreshUrlDialog({ id, onClose }: { id: string; onClose: () => void }) {
  const item = useItem(id);
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  const url = text.trim();
  const ready = url !== '' && !busy;

  const submit = async () => {
    if (!ready) return;
    setBusy(true);
    const updated = await toastOnError(commands.updateItem(id, { url }), t('The new address was rejected'));
    setBusy(false);
    if (updated === undefined) return;
    toast(t('Address refreshed'), { kind: 'success', body: t('The download resumes from where it stopped.') });
    await itemActions.resume([id]);
    onClose();
  };
  const footer = (
    <>
      <span className="dialog-footer__space" />
      <button type="button" className="button" onClick={onClose}>{t('Cancel')}</button>
      <button type="button" className="button button--primary" disabled={!ready} onClick={() => void submit()}>{t('Use new address')}</button>
    </>
  );
  return (
    <ModalDialog open onClose={onClose} title={t('Refresh download address')} icon="refresh" width={560} footer={footer}
      initialFocus=".item-refresh__new" className="item-dialog item-refresh">
      <p className="item-dialog__text">
        {t('Link expired? Open the original page again, copy the new link and paste it here. Your progress is kept.')}
      </p>
      <div className="field">
        <span className="field__label">{t('Current address')}</span>
        <span className="input input--mono item-refresh__current" aria-label={t('Current address')}>{item?.url ?? ''}</span>
      </div>
      <label className="field">
        <span className="field__label">{t('New address')}</span>
        <input className="input input--mono item-refresh__new" aria-label={t('New address')} placeholder="https://…" spellCheck={false}
          value={text} onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key !== 'Enter') return;
            e.preventDefault();
            void submit();
          }} />
      </label>
    </ModalDialog>
  );
}
