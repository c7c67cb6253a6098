// The capture window's "What’s inside": the files of a ZIP archive read from the server before
// the download, as a tree; any file the archive allows can be saved alone into the window's folder,
// with progress and a stop for large files. The rules are in zip_contents_model.ts.

import { useVirtualizer } from '@tanstack/react-virtual';
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { onCoreEvent } from '../../shell/bridge/client';
import { cancelZipFile, extractZipFile, revealPath, zipContents } from '../../shell/bridge/commands';
import { errorText } from '../../shell/bridge/error_codes';
import type { ZipEntry } from '../../shell/records/generated';
import { toastOnError } from '../../shell/stores/toast_store';
import { fileIcon, formatPercent, formatSize, t } from '../../texts';
import type { TreeNode } from '../../texts/file_tree';
import {
  extractErrorKey, LARGE_ENTRY, listErrorKey, loneFolderChain, ROW_HEIGHT, ROW_OVERSCAN, rowIndent, savingProgress,
  unpackedTotal, visibleRows, withOutcome, withProgress, zipTree, type EntryState,
} from './zip_contents_model';
import { useFollowedHeight } from './use_followed_height';

// The height of the line under a failed file.
const FAILURE_LINE = 18;

export type ZipContentsProps = { captureId: string; folder: string };

type FileRowProps = {
  node: TreeNode;
  entry: ZipEntry;
  state: EntryState | undefined;
  folderEmpty: boolean;
  onExtract: (entry: ZipEntry) => void;
  onStop: (entry: ZipEntry) => void;
};

function FileRow({ node, entry, state, folderEmpty, onExtract, onStop }: FileRowProps) {
  const { icon } = fileIcon({ kind: 'http', fileName: node.name, category: '' });
  const large = entry.size >= LARGE_ENTRY;
  let size: ReactNode = <span className="zip-row__size">{formatSize(entry.size)}</span>;
  let action: ReactNode = null;
  if (state?.kind === 'saved') {
    size = (
      <button type="button" className="zip-row__link"
        onClick={() => void toastOnError(revealPath(state.path), t('Could not open the folder'))}>{t('Show in folder')}</button>
    );
    action = <Icon name="check-circle" size={14} className="zip-row__done" />;
  } else if (state?.kind === 'saving') {
    const progress = savingProgress(state.done, entry.size);
    if (large) {
      size = (
        <span className="zip-row__progress">
          <span className={`zip-bar${progress === null ? ' zip-bar--indeterminate' : ''}`} role="progressbar"
            aria-label={t('{name} progress', { name: node.name })} aria-valuemin={0} aria-valuemax={100}
            aria-valuenow={progress === null ? undefined : Math.round(progress * 100)}>
            <span className="zip-bar__fill" style={progress === null ? undefined : { transform: `scaleX(${progress})` }} />
          </span>
          <span className="zip-row__percent">{progress === null ? '' : formatPercent(progress * 100)}</span>
        </span>
      );
      action = (
        <button type="button" className="button add-icon-button zip-row__button" aria-label={t('Stop')} data-tip={t('Stop')}
          onClick={() => onStop(entry)}>
          <Icon name="stop" size={12} />
        </button>
      );
    } else {
      action = <Icon name="spinner" size={14} className="icon--spin" />;
    }
  } else if (entry.extractable) {
    action = (
      <button type="button" className="button add-icon-button zip-row__button" aria-label={t('Download just this file')}
        data-tip={t('Download just this file')} disabled={folderEmpty} onClick={() => onExtract(entry)}>
        <Icon name="download" size={12} />
      </button>
    );
  } else if (entry.encrypted) {
    action = <span className="zip-row__lock" data-tip={t('Protected with a password')}><Icon name="lock" size={13} /></span>;
  }
  return (
    <>
      <span className="zip-row__name" data-tip={entry.path}>
        <span className="zip-row__spacer" />
        <Icon name={icon} size={14} />
        <span className="zip-row__text">{node.name}</span>
      </span>
      {size}
      <span className="zip-row__action">{action}</span>
      {state?.kind === 'failed' ? <span className="zip-row__error" role="alert">{t(extractErrorKey(state.error))}</span> : null}
    </>
  );
}

function rowHeight(node: TreeNode, byIndex: ReadonlyMap<number, ZipEntry>, states: ReadonlyMap<number, EntryState>): number {
  if (node.children.length > 0) return ROW_HEIGHT;
  const entry = byIndex.get(node.files[0]!);
  return entry && states.get(entry.index)?.kind === 'failed' ? ROW_HEIGHT + FAILURE_LINE : ROW_HEIGHT;
}

export function ZipContents({ captureId, folder }: ZipContentsProps) {
  const [open, setOpen] = useState(false);
  const [loading, setLoading] = useState(false);
  const [entries, setEntries] = useState<ZipEntry[] | null>(null);
  const [listError, setListError] = useState('');
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [states, setStates] = useState<ReadonlyMap<number, EntryState>>(new Map());
  const section = useRef<HTMLElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  useFollowedHeight(section, open);

  useEffect(() => {
    let live = true;
    let unlisten: (() => void) | undefined;
    void onCoreEvent((event) => {
      if (event.type === 'zipProgress') setStates((now) => withProgress(now, captureId, event.payload));
    }).then((stop) => (live ? (unlisten = stop) : stop()));
    return () => {
      live = false;
      unlisten?.();
    };
  }, [captureId]);

  const tree = useMemo(() => (entries ? zipTree(entries) : null), [entries]);
  const rows = useMemo(() => (tree ? visibleRows(tree, expanded) : []), [tree, expanded]);
  const byIndex = useMemo(() => new Map((entries ?? []).map((e) => [e.index, e])), [entries]);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: (i) => rowHeight(rows[i]!.node, byIndex, states),
    overscan: ROW_OVERSCAN,
    getItemKey: (i) => rows[i]!.node.path,
  });

  // A failed entry's row grows by its line of text.
  useEffect(() => virtualizer.measure(), [states, virtualizer]);

  const read = async () => {
    setLoading(true);
    setListError('');
    try {
      const listed = await zipContents(captureId);
      setExpanded(new Set(loneFolderChain(zipTree(listed))));
      setEntries(listed);
    } catch (error) {
      setListError(errorText(error));
    }
    setLoading(false);
  };
  const toggle = () => {
    if (!open && entries === null && !loading) void read();
    setOpen(!open);
  };
  const extract = async (entry: ZipEntry) => {
    setStates((now) => new Map(now).set(entry.index, { kind: 'saving', done: 0 }));
    try {
      const path = await extractZipFile(captureId, entry.index, folder);
      setStates((now) => withOutcome(now, entry.index, { path }));
    } catch (error) {
      setStates((now) => withOutcome(now, entry.index, { error: errorText(error) }));
    }
  };
  const stop = (entry: ZipEntry) => void cancelZipFile(captureId, entry.index).catch(() => {});
  const flip = (path: string) =>
    setExpanded((now) => {
      const next = new Set(now);
      if (!next.delete(path)) next.add(path);
      return next;
    });

  let body: ReactNode = null;
  if (loading) {
    body = <p className="zip-note"><Icon name="spinner" size={14} className="icon--spin" />{t('Reading the list of files…')}</p>;
  } else if (listError) {
    body = <p className="zip-note"><Icon name="info" size={14} />{t(listErrorKey(listError))}</p>;
  } else if (entries && entries.length === 0) {
    body = <p className="zip-note">{t('This archive is empty.')}</p>;
  } else if (entries) {
    body = (
      <div className="zip-tree" ref={scroller} role="tree" aria-label={t('What’s inside')}>
        <div className="zip-tree__space" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => {
            const { node, depth } = rows[item.index]!;
            const folderRow = node.children.length > 0;
            const entry = folderRow ? undefined : byIndex.get(node.files[0]!);
            return (
              <div key={item.key} className="zip-row" role="treeitem" aria-level={depth + 1} data-index={item.index}
                aria-expanded={folderRow ? expanded.has(node.path) : undefined} data-path={node.path}
                style={{ transform: `translateY(${item.start}px)`, height: item.size, paddingInlineStart: rowIndent(depth) }}>
                {folderRow ? (
                  <>
                    <button type="button" className="zip-row__folder" aria-expanded={expanded.has(node.path)} onClick={() => flip(node.path)}>
                      <Icon name={expanded.has(node.path) ? 'chevron-down' : 'chevron-right'} size={12} />
                      <Icon name="folder-open" size={14} />
                      <span className="zip-row__text">{node.name}</span>
                    </button>
                    <span className="zip-row__size">{t('{count} files', { count: node.files.length })} · {formatSize(node.size)}</span>
                    <span className="zip-row__action" />
                  </>
                ) : entry ? (
                  <FileRow node={node} entry={entry} state={states.get(entry.index)} folderEmpty={folder.trim() === ''}
                    onExtract={(e) => void extract(e)} onStop={stop} />
                ) : null}
              </div>
            );
          })}
        </div>
      </div>
    );
  }

  return (
    <section className="zip-contents" ref={section}>
      <button type="button" className="add-disclosure" aria-expanded={open} onClick={toggle}>
        <Icon name={open ? 'chevron-down' : 'chevron-right'} size={12} />
        <span>{t('What’s inside')}</span>
        {entries ? (
          <span className="zip-contents__sum">
            {' · '}{t('{count} files', { count: entries.length })}{' · '}{t('{size} unpacked', { size: formatSize(unpackedTotal(entries)) })}
          </span>
        ) : null}
      </button>
      {open ? body : null}
    </section>
  );
}
