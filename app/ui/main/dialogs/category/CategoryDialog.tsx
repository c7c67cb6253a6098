// The category editor: name, icon, extensions and save folder of a new or an existing category,
// saved with `upsert_category` and deleted (when not built-in) with `delete_category`. On success
// the store's categories become the answer and the dialog closes; on failure it keeps the input.

import { useState, type KeyboardEvent } from 'react';
import { Icon } from '../../../assets/icons/Icon';
import * as commands from '../../../shell/bridge/commands';
import { now } from '../../../shell/clock';
import { ModalDialog } from '../../../shell/modal/ModalDialog';
import { pickFolder } from '../../../shell/pickers';
import type { Category } from '../../../shell/records/generated';
import { itemStore } from '../../../shell/stores/item_store';
import { toastOnError } from '../../../shell/stores/toast_store';
import { CATEGORY_ICONS, t } from '../../../texts';
import './category_editor.css';
import { categoryRecord, initialForm, type CategoryForm } from './category_record';

export function CategoryDialog({ category, onClose }: { category?: Category; onClose: () => void }) {
  const [form, setForm] = useState<CategoryForm>(() => initialForm(category));
  const [busy, setBusy] = useState(false);
  const set = (change: Partial<CategoryForm>) => setForm((f) => ({ ...f, ...change }));
  const canSave = form.name.trim() !== '' && !busy;

  const finish = async (pending: Promise<unknown>, title: string) => {
    setBusy(true);
    const list = await toastOnError(pending, title);
    setBusy(false);
    if (list === undefined) return;
    itemStore.setState({ categories: list as Category[] });
    onClose();
  };
  const save = () => {
    if (!canSave) return;
    const record = categoryRecord(form, category, itemStore.getState().categories, now());
    void finish(commands.upsertCategory(record), t('Could not save the category'));
  };
  const remove = () => category && void finish(commands.deleteCategory(category.id), t('Could not delete the category'));
  const browse = async () => {
    const chosen = await pickFolder(form.folder.trim() || null);
    if (chosen) set({ folder: chosen });
  };
  const onNameKey = (e: KeyboardEvent) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      save();
    }
  };

  const footer = (
    <>
      {category && !category.builtin ? (
        <button type="button" className="button button--danger" onClick={remove} disabled={busy}>{t('Delete')}</button>
      ) : null}
      <span className="dialog-footer__space" />
      <button type="button" className="button" onClick={onClose}>{t('Cancel')}</button>
      <button type="button" className="button button--primary" onClick={save} disabled={!canSave}>
        {category ? t('Save') : t('Create category')}
      </button>
    </>
  );
  return (
    <ModalDialog open onClose={onClose} title={category ? t('Edit category') : t('New category')} icon="custom-folder"
      footer={footer} initialFocus=".category-editor__name" className="category-editor">
      <label className="field">
        <span className="field__label">{t('Name')}</span>
        <input className="input category-editor__name" aria-label={t('Category name')} placeholder={t('e.g. Fonts')}
          value={form.name} onChange={(e) => set({ name: e.target.value })} onKeyDown={onNameKey} />
      </label>
      <div className="field">
        <span className="field__label">{t('Icon')}</span>
        <div className="category-editor__icons" role="radiogroup" aria-label={t('Icon')}>
          {CATEGORY_ICONS.map((icon) => (
            <button key={icon} type="button" role="radio" aria-checked={form.icon === icon} aria-label={icon}
              className={`category-editor__icon${form.icon === icon ? ' category-editor__icon--on' : ''}`} onClick={() => set({ icon })}>
              <Icon name={icon} size={16} />
            </button>
          ))}
        </div>
      </div>
      <label className="field">
        <span className="field__label">{t('File extensions')}</span>
        <input className="input input--mono" aria-label={t('Extensions')} placeholder="ttf otf woff2"
          value={form.extensions} onChange={(e) => set({ extensions: e.target.value })} />
        <span className="field__hint">{t('Separated by spaces. New downloads with these extensions go to this category.')}</span>
      </label>
      <div className="field">
        <span className="field__label">{t('Save folder')}</span>
        <div className="category-editor__folder">
          <Icon name="folder-open" size={14} />
          <input className="input" aria-label={t('Save folder')} placeholder={t('Default folder')}
            value={form.folder} onChange={(e) => set({ folder: e.target.value })} />
          <button type="button" className="button" onClick={() => void browse()}>{t('Browse…')}</button>
        </div>
        <span className="field__hint">{t('Leave empty to use the default download folder.')}</span>
      </div>
    </ModalDialog>
  );
}
