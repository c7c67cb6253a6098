// One row of an add window's file tree (the model and torrent windows), with its open children:
// expand button, tri-state check box, icon, name, an optional badge and the size.

import { Icon } from '../../assets/icons/Icon';
import { fileIcon, formatSize, t, treeSelectionState, type TreeNode } from '../../texts';

export interface FileTreeRowProps {
  node: TreeNode;
  depth: number;
  selection: ReadonlySet<number>;
  expanded: ReadonlySet<string>;
  onToggle: (node: TreeNode) => void;
  onExpand: (path: string) => void;
  /** A file's badge text, or none. */
  badge?: (node: TreeNode) => string | null;
}

export function FileTreeRow(props: FileTreeRowProps) {
  const { node, depth, selection, expanded, onToggle, onExpand, badge } = props;
  const folder = node.children.length > 0;
  const open = expanded.has(node.path);
  const state = treeSelectionState(node, selection);
  const shown = folder || !badge ? null : badge(node);
  return (
    <>
      <div className="add-tree-row" role="treeitem" aria-expanded={folder ? open : undefined} style={{ paddingInlineStart: 10 + 18 * depth }}>
        {folder
          ? <button type="button" className="add-tree-row__expand" aria-label={open ? t('Collapse') : t('Expand')} onClick={() => onExpand(node.path)}>
              <Icon name={open ? 'chevron-down' : 'chevron-right'} size={12} />
            </button>
          : <span className="add-tree-row__expand" />}
        <input type="checkbox" aria-label={t('Include {name}', { name: node.name })} checked={state === 'all'}
          ref={(el) => { if (el) el.indeterminate = state === 'some'; }} onChange={() => onToggle(node)} />
        <Icon name={folder ? 'folder' : fileIcon({ kind: 'http', fileName: node.name, category: 'other' }).icon} size={14} />
        <span className="add-tree-row__name">{node.name}</span>
        {shown ? <span className="model-badge model-badge--present">{shown}</span> : null}
        <span className="add-tree-row__size">{formatSize(node.size)}</span>
      </div>
      {folder && open ? node.children.map((child) => <FileTreeRow key={child.path} {...props} node={child} depth={depth + 1} />) : null}
    </>
  );
}

/** Opens a closed folder, closes an open one. */
export const toggleExpanded = (held: ReadonlySet<string>, path: string): Set<string> => {
  const next = new Set(held);
  if (!next.delete(path)) next.add(path);
  return next;
};
