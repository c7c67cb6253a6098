// A tree of folders and files built from flat paths, and the check state of its nodes.

export interface TreeEntry {
  index: number;
  path: string;
  size: number;
}

export interface TreeNode {
  name: string;
  /** The pieces from the root to this node joined by "/"; empty for the root. */
  path: string;
  /** Bytes of every file beneath it, or its own. */
  size: number;
  /** Indices of every file beneath it, or its own. */
  files: number[];
  children: TreeNode[];
}

const newNode = (name: string, path: string): TreeNode => ({ name, path, size: 0, files: [], children: [] });

function sortChildren(node: TreeNode, collator: Intl.Collator): void {
  node.children.sort((a, b) => {
    const folders = Number(b.children.length > 0) - Number(a.children.length > 0);
    return folders !== 0 ? folders : collator.compare(a.name, b.name);
  });
  for (const child of node.children) sortChildren(child, collator);
}

/** Folders before files at every depth, then by name; one node per distinct path. */
export function buildFileTree(entries: readonly TreeEntry[]): TreeNode {
  const root = newNode('', '');
  const lookup = new Map<TreeNode, Map<string, TreeNode>>();
  for (const entry of entries) {
    const pieces = entry.path.split(/[\\/]+/).filter((p) => p !== '');
    root.size += entry.size;
    root.files.push(entry.index);
    let node = root;
    pieces.forEach((name, depth) => {
      let byName = lookup.get(node);
      if (!byName) lookup.set(node, (byName = new Map()));
      let child = byName.get(name);
      if (!child) {
        child = newNode(name, pieces.slice(0, depth + 1).join('/'));
        byName.set(name, child);
        node.children.push(child);
      }
      child.size += entry.size;
      child.files.push(entry.index);
      node = child;
    });
  }
  sortChildren(root, new Intl.Collator());
  return root;
}

export type SelectionState = 'all' | 'some' | 'none';

export function treeSelectionState(node: Pick<TreeNode, 'files'>, selected: ReadonlySet<number>): SelectionState {
  const chosen = node.files.filter((i) => selected.has(i)).length;
  if (chosen > 0 && chosen === node.files.length) return 'all';
  return chosen === 0 ? 'none' : 'some';
}

/** Clicking a node's check box: all of its files off when it was "all", else all on. */
export function toggleNode(node: Pick<TreeNode, 'files'>, selected: ReadonlySet<number>): Set<number> {
  const next = new Set(selected);
  if (treeSelectionState(node, selected) === 'all') for (const i of node.files) next.delete(i);
  else for (const i of node.files) next.add(i);
  return next;
}
