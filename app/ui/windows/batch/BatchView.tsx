// The batch window's content: the category chips and extension filter, the table of links with
// their check boxes and names (renamed in place), the folder, and the summary with the start
// buttons.

import { memo, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { CompactStartButtons, SaveFolderField } from '../../shell/add/controls';
import { confirmBatch } from '../../shell/bridge/commands';
import { SelectAllBox } from '../../shell/controls/SelectAllBox';
import type { BatchEntry, Category, PendingBatch, StartMode } from '../../shell/records/generated';
import { useItemStore } from '../../shell/stores/item_store';
import { toastOnError } from '../../shell/stores/toast_store';
import { categoryIcon, fileIcon, formatSize, NO_VALUE, t, tRich, translatedName, urlHost } from '../../texts';
import {
  batchDecision, editedName, entryCategory, nameSelectionEnd, shownName, shownPositions, shownState, summary, toggled, withShown,
  type CategoryFilter,
} from './batch_model';

function NameEditor({ start, onEnd }: { start: string; onEnd: (text: string | null) => void }) {
  const input = useRef<HTMLInputElement>(null);
  // Enter, Escape and leaving end the edit once.
  const ended = useRef(false);
  const end = (text: string | null) => {
    if (ended.current) return;
    ended.current = true;
    onEnd(text);
  };
  useLayoutEffect(() => {
    const el = input.current;
    if (!el) return;
    el.focus();
    el.setSelectionRange(0, nameSelectionEnd(el.value));
  }, []);
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      end(e.currentTarget.value);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      end(null);
    }
  };
  return (
    <input ref={input} className="batch-name-field" aria-label={t('File name')} spellCheck={false} defaultValue={start}
      onClick={(e) => e.stopPropagation()} onDoubleClick={(e) => e.stopPropagation()} onKeyDown={onKey}
      onBlur={(e) => end(e.currentTarget.value)} />
  );
}

type RowProps = {
  entry: BatchEntry;
  at: number;
  name: string;
  given: string | undefined;
  on: boolean;
  editing: boolean;
  categories: readonly Category[];
  onToggle: (url: string) => void;
  onEdit: (at: number | null) => void;
  onRename: (url: string, name: string) => void;
};

const BatchRow = memo(function BatchRow({ entry, at, name, given, on, editing, categories, onToggle, onEdit, onRename }: RowProps) {
  const { icon, tint } = fileIcon({ kind: 'http', fileName: name, category: entryCategory(entry) });
  const category = categories.find((c) => c.id === entry.category);
  const host = urlHost(entry.url);
  return (
    <div className={`batch-row${on ? '' : ' batch-row--off'}`} role="row" data-position={at} onClick={() => onToggle(entry.url)}>
      <span className="batch-cell batch-cell--check" role="cell">
        <input type="checkbox" aria-label={t('Select {name}', { name })} checked={on}
          onClick={(e) => e.stopPropagation()} onChange={() => onToggle(entry.url)} />
      </span>
      <span className="batch-cell" role="cell">
        <span className="batch-tile" style={{ ['--tile-tint' as string]: `var(${tint})` }} aria-hidden="true"><Icon name={icon} size={14} /></span>
      </span>
      <span className="batch-cell batch-cell--name" role="cell">
        {editing ? (
          <NameEditor start={given ?? entry.fileName} onEnd={(text) => {
            if (text !== null) onRename(entry.url, editedName(entry, text));
            onEdit(null);
          }} />
        ) : (
          <>
            <span className="batch-name" onDoubleClick={(e) => {
              e.stopPropagation();
              onEdit(at);
            }}>{name}</span>
            <span className="batch-sub">{entry.text ? `${entry.text} · ` : ''}{host}</span>
          </>
        )}
      </span>
      <span className="batch-cell" role="cell">
        {editing ? null : (
          <button type="button" className="batch-rename" aria-label={t('Rename {name}', { name })} data-tip={t('Rename')}
            onClick={(e) => {
              e.stopPropagation();
              onEdit(at);
            }}>
            <Icon name="edit" size={13} />
          </button>
        )}
      </span>
      <span className="batch-cell batch-cell--category" role="cell">{category ? category.name : NO_VALUE}</span>
      <span className="batch-cell batch-cell--size" role="cell">{formatSize(entry.size)}</span>
    </div>
  );
});

export type BatchViewProps = { id: string; batch: PendingBatch | null; onConfirmed: () => void };

export function BatchView({ id, batch, onConfirmed }: BatchViewProps) {
  const categories = useItemStore((s) => s.categories);
  const queues = useItemStore((s) => s.queues);
  const [selected, setSelected] = useState<Set<string>>(() => new Set());
  const [category, setCategory] = useState<CategoryFilter>('all');
  const [filter, setFilter] = useState('');
  const [folder, setFolder] = useState('');
  const [busy, setBusy] = useState(false);
  const [names, setNames] = useState<Record<string, string>>({});
  const [editing, setEditing] = useState<number | null>(null);

  // A batch that arrives selects every entry, in the same render that first shows it; a newer copy
  // of the same batch (its sizes probed) keeps the choice.
  const [taken, setTaken] = useState<PendingBatch | null>(null);
  if (batch !== taken) {
    setTaken(batch);
    if (batch && batch.id !== taken?.id) setSelected(new Set(batch.entries.map((entry) => entry.url)));
  }

  const entries = batch?.entries ?? [];
  const shown = shownPositions(entries, category, filter);
  const state = shownState(entries, shown, selected);
  const { chosen, total, bytes } = summary(entries, selected);
  const counts = new Map<string, number>();
  for (const entry of entries) counts.set(entryCategory(entry), (counts.get(entryCategory(entry)) ?? 0) + 1);

  const onToggle = useRef((url: string) => setSelected((s) => toggled(s, url))).current;
  const onRename = useRef((url: string, name: string) => setNames((n) => ({ ...n, [url]: name }))).current;
  const setShown = (on: boolean) => setSelected((s) => withShown(entries, shown, s, on));

  const start = async (mode: StartMode) => {
    if (!batch || busy || chosen === 0) return;
    setBusy(true);
    const added = await toastOnError(confirmBatch(batchDecision(id, entries, selected, folder, mode, names)), t('Could not add the downloads'));
    setBusy(false);
    if (added !== undefined) onConfirmed();
  };

  const chip = (value: CategoryFilter, label: string, count: number, icon?: string) => (
    <button key={value} type="button" className={`batch-chip${category === value ? ' batch-chip--on' : ''}`} aria-pressed={category === value}
      onClick={() => setCategory(value)}>
      {icon ? <Icon name={icon} size={13} /> : null}
      <span>{label}</span>
      <span className="batch-chip__count">{count}</span>
    </button>
  );
  return (
    <div className="batch-view" data-view="batch">
      <div className="batch-head">
        <div className="batch-chips">
          {chip('all', t('All'), entries.length)}
          {categories.filter((c) => counts.has(c.id)).map((c) => chip(c.id, translatedName(c.name), counts.get(c.id)!, categoryIcon(c)))}
        </div>
        <span className="add-input batch-filter">
          <Icon name="filter" size={14} />
          <input type="text" aria-label={t('Filter by extension')} placeholder={t('Extensions: zip pdf')} spellCheck={false}
            value={filter} onChange={(e) => setFilter(e.target.value)} />
        </span>
      </div>
      <div className="batch-table" role="table" aria-label={t('Links')}>
        <div className="batch-row batch-row--header" role="row">
          <span className="batch-cell batch-cell--check" role="columnheader">
            <SelectAllBox state={state} onChange={() => setShown(state !== 'all')} />
          </span>
          <span className="batch-cell" role="columnheader" />
          <span className="batch-cell batch-cell--name" role="columnheader">{t('File')}</span>
          <span className="batch-cell" role="columnheader" />
          <span className="batch-cell batch-cell--category" role="columnheader">{t('Category')}</span>
          <span className="batch-cell batch-cell--size" role="columnheader">{t('Size')}</span>
        </div>
        <div className="batch-rows">
          {shown.length === 0 ? (
            <p className="batch-empty">{batch ? t('No links match the filter.') : t('Loading…')}</p>
          ) : shown.map((at) => {
            const entry = entries[at]!;
            return (
              <BatchRow key={at} entry={entry} at={at} name={shownName(entry, names)} given={names[entry.url]} on={selected.has(entry.url)}
                editing={editing === at} categories={categories} onToggle={onToggle} onEdit={setEditing} onRename={onRename} />
            );
          })}
        </div>
      </div>
      <SaveFolderField value={folder} onSet={setFolder} placeholder={t('Category folders (default)')} />
      <div className="add-footer batch-footer">
        <button type="button" className="button button--quiet batch-small" onClick={() => setShown(true)}>{t('Select all')}</button>
        <button type="button" className="button button--quiet batch-small" onClick={() => setShown(false)}>{t('Select none')}</button>
        <span className="add-footer__space" />
        <span className="batch-summary">
          {tRich('{selected} of {total} · {size}', {
            selected: <b key="selected">{chosen}</b>, total: String(total), size: <b key="size">{formatSize(bytes)}</b>,
          })}
        </span>
        <CompactStartButtons queues={queues} ready={batch !== null && chosen > 0} busy={busy} short={false} onStart={(mode) => void start(mode)}
          primaryLabel={t('Download {number}', { number: chosen })} primaryIcon="download" />
      </div>
    </div>
  );
}
