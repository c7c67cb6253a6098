// The torrent window's content: the card (name, file count, hash, size), the file tree with its
// check boxes, the folder and category, and the start buttons.

import { useEffect, useMemo, useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { CategoryChoice, SaveFolderField, StartButtons } from '../../shell/add/controls';
import { FileTreeRow, toggleExpanded } from '../../shell/add/FileTreeRow';
import { lacksSpace } from '../../shell/add/free_space';
import { chooseCategory, setFolder, type SaveTarget } from '../../shell/add/save_target';
import { useFreeSpace } from '../../shell/add/use_free_space';
import { addTorrent, inspectTorrent, readTorrentFile } from '../../shell/bridge/commands';
import type { StartMode, TorrentInfo, TorrentSource } from '../../shell/records/generated';
import { useItemStore } from '../../shell/stores/item_store';
import { toastOnError } from '../../shell/stores/toast_store';
import { buildFileTree, formatSize, t, toggleNode } from '../../texts';
import { addArgs, canAdd, firstExpanded, openedTarget, routeSource, selectedSize } from './torrent_rules';

const errorText = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));

export function TorrentView({ source, onAdded, onCancel }: { source: string; onAdded: () => void; onCancel: () => void }) {
  const categories = useItemStore((s) => s.categories);
  const queues = useItemStore((s) => s.queues);
  const downloads = useItemStore((s) => s.settings?.downloads ?? null);
  const [record, setRecord] = useState<TorrentSource | null>(null);
  const [info, setInfo] = useState<TorrentInfo | null>(null);
  const [error, setError] = useState('');
  const [selection, setSelection] = useState<Set<number>>(new Set());
  const [expanded, setExpanded] = useState<Set<string>>(new Set());
  const [target, setTarget] = useState<SaveTarget>({ folder: '', folderSet: false, category: 'other' });
  const [adding, setAdding] = useState(false);
  const free = useFreeSpace(target.folder);

  useEffect(() => {
    let current = true;
    setRecord(null);
    setInfo(null);
    setError('');
    const start = routeSource(source);
    const read = 'source' in start ? Promise.resolve(start.source) : readTorrentFile(start.path);
    read.then(async (got) => {
      if (!current) return;
      setRecord(got);
      const found = await inspectTorrent(got);
      if (!current) return;
      setInfo(found);
      setSelection(new Set(found.files.map((f) => f.index)));
      setExpanded(firstExpanded(buildFileTree(found.files)));
    }).catch((failure: unknown) => {
      if (current) setError(errorText(failure));
    });
    return () => { current = false; };
  }, [source]);

  // The folder follows the category until the user touches it, the settings once they are here.
  useEffect(() => {
    setTarget((held) => (info ? openedTarget(held, info, categories, downloads) : chooseCategory(held, held.category, categories, downloads)));
  }, [info, categories, downloads]);

  const tree = useMemo(() => (info ? buildFileTree(info.files) : null), [info]);
  const size = selectedSize(info, selection);
  const total = info?.totalSize ?? 0;
  const short = lacksSpace(size, free);
  const ready = canAdd(info, selection, adding);
  const every = info !== null && selection.size === info.files.length;

  const add = async (mode: StartMode) => {
    if (!info || !record) return;
    setAdding(true);
    const added = await toastOnError(
      addTorrent(addArgs({ source: record, info, selection, folder: target.folder, category: target.category, mode })),
      t('Could not add the torrent'));
    setAdding(false);
    if (added !== undefined) onAdded();
  };

  const name = info ? info.name : error ? t('Couldn’t read the torrent') : t('Reading metadata…');
  return (
    <div className="torrent-view">
      <div className="model-card torrent-card">
        <span className="torrent-tile"><Icon name="magnet" size={18} /></span>
        <div className="model-card__main">
          <strong className="model-card__id torrent-name">{name}</strong>
          <div className="model-card__badges">
            {info ? (
              <>
                <span className="model-badge">{t('{count} files', { count: info.files.length })}</span>
                <span className="model-badge torrent-hash" data-tip={t('Info hash')}>{`${info.infoHash.slice(0, 12)}…`}</span>
              </>
            ) : error ? (
              <span className="model-badge torrent-error" role="alert">{error}</span>
            ) : (
              <span className="model-badge"><Icon name="spinner" size={11} className="spin" />{t('Fetching from peers…')}</span>
            )}
          </div>
        </div>
        {info ? (
          <div className="model-card__size">
            <span className="model-card__total">{formatSize(size > 0 ? size : total)}</span>
            {!every
              ? <span className={`add-free${short ? ' add-free--short' : ''}`}>{t('of {size}', { size: formatSize(total) })}</span>
              : free !== null ? <span className={`add-free${short ? ' add-free--short' : ''}`}>{t('{size} free', { size: formatSize(free) })}</span>
              : null}
          </div>
        ) : null}
      </div>

      <div className="model-files-head">
        <span className="add-field__label">{t('Files')}</span>
        {info ? <span className="model-files-count">{t('{count} of {total} selected', { count: selection.size, total: info.files.length })}</span> : null}
        <span className="add-footer__space" />
        <button type="button" className="button button--quiet" disabled={!info}
          onClick={() => info && setSelection(new Set(info.files.map((f) => f.index)))}>{t('Select all')}</button>
        <button type="button" className="button button--quiet" disabled={!info} onClick={() => setSelection(new Set())}>{t('None')}</button>
      </div>
      <div className="add-tree torrent-tree" role="tree" aria-label={t('Files')}>
        {tree ? tree.children.map((node) => (
          <FileTreeRow key={node.path} node={node} depth={0} selection={selection} expanded={expanded}
            onToggle={(n) => setSelection(toggleNode(n, selection))} onExpand={(p) => setExpanded((held) => toggleExpanded(held, p))} />
        )) : null}
      </div>

      <div className="torrent-fields">
        <SaveFolderField value={target.folder} onSet={(folder) => setTarget((held) => setFolder(held, folder))} />
        <CategoryChoice value={target.category} categories={categories}
          onChoose={(id) => setTarget((held) => chooseCategory(held, id, categories, downloads))} />
      </div>

      <StartButtons queues={queues} ready={ready} busy={adding} short={short} onStart={(mode) => void add(mode)} onCancel={onCancel} />
    </div>
  );
}
