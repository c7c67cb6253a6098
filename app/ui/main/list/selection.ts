// How pointer and keys change the list's selection: pure steps over the shown ids. The selection
// is ordered, its last id the most recent; the anchor is where ranges start.

export type Selection = { selection: string[]; anchor: string | null };

export type Modifiers = { shift: boolean; ctrl: boolean };

/** The ids from `from` to `to` in list order, ordered so that `to` comes last. */
export function rangeOf(ids: readonly string[], from: string, to: string): string[] {
  const a = ids.indexOf(from);
  const b = ids.indexOf(to);
  if (a < 0 || b < 0) return [to];
  return a <= b ? ids.slice(a, b + 1) : ids.slice(b, a + 1).reverse();
}

/** Kept ids first, then the added ones not yet among them. */
const union = (kept: readonly string[], added: readonly string[]): string[] => {
  const have = new Set(kept);
  return [...kept, ...added.filter((id) => !have.has(id))];
};

/** A pointer press on a row; null when nothing changes. */
export function pressRow(
  current: Selection, ids: readonly string[], id: string, mods: Modifiers & { button: number },
): Selection | null {
  if (mods.button === 2 && current.selection.includes(id)) return null;
  if (mods.shift && current.anchor !== null && ids.includes(current.anchor)) {
    const range = rangeOf(ids, current.anchor, id);
    return { selection: mods.ctrl ? union(current.selection.filter((s) => s !== id), range) : range, anchor: current.anchor };
  }
  if (mods.ctrl) {
    const selected = current.selection.includes(id);
    return { selection: selected ? current.selection.filter((s) => s !== id) : [...current.selection, id], anchor: id };
  }
  return { selection: [id], anchor: id };
}

/** A checkbox click: the row joins or leaves the selection and becomes the anchor. */
export function toggleRow(current: Selection, id: string): Selection {
  const selected = current.selection.includes(id);
  return { selection: selected ? current.selection.filter((s) => s !== id) : [...current.selection, id], anchor: id };
}

/** A drag from `from` over `over`: that run, after what was selected before when Ctrl was held. */
export function dragRows(before: readonly string[], ids: readonly string[], from: string, over: string, ctrl: boolean): string[] {
  const run = rangeOf(ids, from, over);
  return ctrl ? union(before.filter((id) => !run.includes(id)), run) : run;
}

export type MoveKey = 'ArrowUp' | 'ArrowDown' | 'Home' | 'End' | 'PageUp' | 'PageDown';

export const isMoveKey = (key: string): key is MoveKey =>
  key === 'ArrowUp' || key === 'ArrowDown' || key === 'Home' || key === 'End' || key === 'PageUp' || key === 'PageDown';

/** Rows one page moves by: the whole rows that fit, less one, at least 1. */
export const pageRows = (viewport: number, rowHeight: number): number => Math.max(1, Math.floor(viewport / rowHeight) - 1);

/** A move key from the selection's last row; the new selection and the row to bring into view. */
export function moveByKey(
  current: Selection, ids: readonly string[], key: MoveKey, shift: boolean, page: number,
): (Selection & { focus: string }) | null {
  if (ids.length === 0) return null;
  const lastId = current.selection[current.selection.length - 1];
  const from = lastId === undefined ? -1 : ids.indexOf(lastId);
  const last = ids.length - 1;
  let to: number;
  switch (key) {
    case 'ArrowUp': to = from <= 0 ? 0 : from - 1; break;
    case 'ArrowDown': to = from < 0 ? 0 : Math.min(last, from + 1); break;
    case 'Home': to = 0; break;
    case 'End': to = last; break;
    case 'PageUp': to = Math.max(0, (from < 0 ? 0 : from) - page); break;
    case 'PageDown': to = Math.min(last, (from < 0 ? 0 : from) + page); break;
  }
  const focus = ids[to]!;
  if (shift) {
    const anchor = current.anchor !== null && ids.includes(current.anchor) ? current.anchor : (lastId ?? focus);
    return { selection: rangeOf(ids, anchor, focus), anchor, focus };
  }
  return { selection: [focus], anchor: focus, focus };
}
