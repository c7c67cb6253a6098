// "Speed limit" of the chosen downloads: a typed value or a preset, sent with `update_item` for
// every id at once; once all have answered, one toast when every download took the limit. "No
// limit" removes the limit at once, as its name says, and closes.

import { useState, type KeyboardEvent } from 'react';
import * as commands from '../../../shell/bridge/commands';
import { ModalDialog } from '../../../shell/modal/ModalDialog';
import { itemStore } from '../../../shell/stores/item_store';
import { toast, toastOnError } from '../../../shell/stores/toast_store';
import { t } from '../../../texts';
import { limitText, presetLabel, readLimit, SPEED_PRESETS } from './speed_limit';
import '../item_dialogs.css';

export function SpeedLimitDialog({ ids, onClose }: { ids: string[]; onClose: () => void }) {
  const [value, setValue] = useState(() => {
    const first = ids[0] !== undefined ? itemStore.getState().items[ids[0]] : undefined;
    return first?.speedLimit ?? 0;
  });
  const [text, setText] = useState(() => limitText(value));
  // The field's text has not been read yet.
  const [typed, setTyped] = useState(false);
  const [busy, setBusy] = useState(false);

  const choose = (next: number) => {
    setValue(next);
    setText(limitText(next));
    setTyped(false);
  };
  const commit = (): number => {
    const next = typed ? readLimit(text) : value;
    if (typed) choose(next);
    return next;
  };
  const onKey = (e: KeyboardEvent) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    commit();
  };
  const apply = async (given?: number) => {
    if (busy) return;
    const limit = given ?? commit();
    setBusy(true);
    const answers = await Promise.all(ids.map((id) => toastOnError(commands.updateItem(id, { speedLimit: limit }), t('Could not set the limit'))));
    setBusy(false);
    // A failure has its own toast; the limit is reported only when every download took it.
    if (answers.every((answer) => answer !== undefined)) {
      toast(limit > 0 ? t('Limited to {speed}', { speed: limitText(limit) }) : t('Speed limit removed'), { kind: 'success', ms: 2000 });
    }
    onClose();
  };

  const footer = (
    <>
      <button type="button" className="button button--quiet" disabled={busy} onClick={() => void apply(0)}>{t('No limit')}</button>
      <span className="dialog-footer__space" />
      <button type="button" className="button" onClick={onClose}>{t('Cancel')}</button>
      <button type="button" className="button button--primary" disabled={busy} onClick={() => void apply()}>{t('Apply')}</button>
    </>
  );
  return (
    <ModalDialog open onClose={onClose} title={t('Speed limit')} icon="gauge" width={420} footer={footer} className="item-dialog item-speed">
      <p className="item-dialog__text">
        {ids.length > 1 ? t('Applies to {count} downloads.', { count: ids.length }) : t('Applies to this download only, on top of the global limiter.')}
      </p>
      <label className="field">
        <span className="field__label">{t('Maximum speed')}</span>
        <input className="input" aria-label={t('Maximum speed')} placeholder={t('Unlimited')} spellCheck={false} value={text}
          onChange={(e) => {
            setText(e.target.value);
            setTyped(true);
          }}
          onBlur={() => commit()} onKeyDown={onKey} />
        <span className="field__hint">{t('e.g. 500k, 2M, 1.5 MB/s. Empty = unlimited.')}</span>
      </label>
      <div className="item-speed__chips" role="group" aria-label={t('Presets')}>
        {SPEED_PRESETS.map((preset) => (
          <button key={preset} type="button" className={`item-chip${preset === value ? ' item-chip--on' : ''}`}
            aria-pressed={preset === value} onClick={() => choose(preset)}>
            {presetLabel(preset)}
          </button>
        ))}
      </div>
    </ModalDialog>
  );
}
