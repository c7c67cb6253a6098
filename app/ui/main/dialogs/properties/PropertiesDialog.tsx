// "Properties" of one download: its name, address, folder, category, connections, checksum,
// login and note, saved with `update_item` as a patch of what changed. A failed save keeps the
// input; an item that leaves the list closes the dialog.

import { useEffect, useState, type ReactNode } from 'react';
import { Icon } from '../../../assets/icons/Icon';
import { CategoryChoice } from '../../../shell/add/controls';
import * as commands from '../../../shell/bridge/commands';
import { ModalDialog } from '../../../shell/modal/ModalDialog';
import { pickFolder } from '../../../shell/pickers';
import type { DownloadItem } from '../../../shell/records/generated';
import { useItem, useItemStore } from '../../../shell/stores/item_store';
import { toastOnError } from '../../../shell/stores/toast_store';
import { t } from '../../../texts';
import { itemActions } from '../../actions/item_actions';
import { ItemTile } from '../../../shell/ItemTile';
import { connectionsLimit, initialProperties, propertiesPatch, type PropertiesForm } from './properties_patch';
import '../item_dialogs.css';

function Field({ label, hint, children }: { label: string; hint?: string; children: ReactNode }) {
  return (
    <label className="field">
      <span className="field__label">{label}</span>
      {children}
      {hint ? <span className="field__hint">{hint}</span> : null}
    </label>
  );
}

function ConnectionsStepper({ value, max, onChange }: { value: number; max: number; onChange: (value: number) => void }) {
  const label = t('connections');
  const set = (next: number) => onChange(Math.min(max, Math.max(1, Math.round(next))));
  return (
    <div className="item-stepper">
      <button type="button" className="button item-stepper__step" aria-label={t('Decrease {label}', { label })}
        disabled={value <= 1} onClick={() => set(value - 1)}>
        <Icon name="minus" size={12} />
      </button>
      <input className="input item-stepper__value" aria-label={t('Connections')} inputMode="numeric" value={value}
        onChange={(e) => {
          const typed = Number(e.target.value);
          if (e.target.value !== '' && Number.isFinite(typed)) set(typed);
        }} />
      <button type="button" className="button item-stepper__step" aria-label={t('Increase {label}', { label })}
        disabled={value >= max} onClick={() => set(value + 1)}>
        <Icon name="plus" size={12} />
      </button>
    </div>
  );
}

function PropertiesBody({ item, onClose }: { item: DownloadItem; onClose: () => void }) {
  const categories = useItemStore((s) => s.categories);
  const max = useItemStore((s) => connectionsLimit(s.settings as Parameters<typeof connectionsLimit>[0]));
  const [form, setForm] = useState<PropertiesForm>(() => initialProperties(item));
  const [busy, setBusy] = useState(false);
  const set = (change: Partial<PropertiesForm>) => setForm((f) => ({ ...f, ...change }));

  const save = async () => {
    if (busy) return;
    const patch = propertiesPatch(item, form);
    if (Object.keys(patch).length === 0) {
      onClose();
      return;
    }
    setBusy(true);
    const updated = await toastOnError(commands.updateItem(item.id, patch), t('Could not save the changes'));
    setBusy(false);
    if (updated !== undefined) onClose();
  };
  const browse = async () => {
    const chosen = await pickFolder(form.saveDir || null);
    if (chosen) set({ saveDir: chosen });
  };

  const footer = (
    <>
      <button type="button" className="button button--quiet" onClick={() => void itemActions.reveal(item.id)}>
        <Icon name="folder-open" size={14} />
        <span>{t('Show in folder')}</span>
      </button>
      <span className="dialog-footer__space" />
      <button type="button" className="button" onClick={onClose}>{t('Cancel')}</button>
      <button type="button" className="button button--primary" disabled={busy} onClick={() => void save()}>{t('Save')}</button>
    </>
  );
  const title = (
    <span className="item-dialog__title"><ItemTile item={item} base="cell-name" /><span>{t('Properties')}</span></span>
  );
  return (
    <ModalDialog open onClose={onClose} title={title} label={t('Properties')} width={560} footer={footer} className="item-dialog item-props">
      <Field label={t('File name')}>
        <input className="input" aria-label={t('File name')} spellCheck={false} value={form.fileName}
          onChange={(e) => set({ fileName: e.target.value })} />
      </Field>
      <Field label={t('Address')}>
        <input className="input input--mono" aria-label={t('Address')} spellCheck={false} value={form.url}
          onChange={(e) => set({ url: e.target.value })} />
      </Field>
      <div className="field">
        <span className="field__label">{t('Save to')}</span>
        <div className="item-dialog__folder">
          <Icon name="folder-open" size={14} />
          <input className="input" aria-label={t('Save folder')} spellCheck={false} value={form.saveDir}
            onChange={(e) => set({ saveDir: e.target.value })} />
          <button type="button" className="button" onClick={() => void browse()}>{t('Browse…')}</button>
        </div>
      </div>
      <div className="item-props__row">
        <CategoryChoice value={form.category} categories={categories} onChoose={(category) => set({ category })} />
        <div className="add-field">
          <span className="add-field__label">{t('Connections')}</span>
          <ConnectionsStepper value={form.connections} max={max} onChange={(connections) => set({ connections })} />
        </div>
      </div>
      <Field label={t('Checksum')} hint={t('md5:…, sha1:… or sha256:… — verified when the download finishes.')}>
        <input className="input input--mono" aria-label={t('Checksum')} placeholder="sha256:…" spellCheck={false}
          value={form.checksum} onChange={(e) => set({ checksum: e.target.value })} />
      </Field>
      <div className="item-props__row">
        <Field label={t('User name')}>
          <input className="input" aria-label={t('User name')} placeholder={t('Unchanged')} autoComplete="off" spellCheck={false}
            value={form.username} onChange={(e) => set({ username: e.target.value })} />
        </Field>
        <Field label={t('Password')}>
          <input className="input" type="password" aria-label={t('Password')} placeholder={t('Unchanged')} autoComplete="off"
            value={form.password} onChange={(e) => set({ password: e.target.value })} />
        </Field>
      </div>
      <Field label={t('Description')}>
        <textarea className="input item-props__note" aria-label={t('Description')} placeholder={t('Optional note')} rows={3}
          value={form.description} onChange={(e) => set({ description: e.target.value })} />
      </Field>
    </ModalDialog>
  );
}

export function PropertiesDialog({ id, onClose }: { id: string; onClose: () => void }) {
  const item = useItem(id);
  const gone = item === undefined;
  useEffect(() => {
    if (gone) onClose();
  }, [gone, onClose]);
  return item ? <PropertiesBody item={item} onClose={onClose} /> : null;
}
