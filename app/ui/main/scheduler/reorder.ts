// Reordering the files of a queue: a move from one place to another is one `move_in_queue` with
// the distance; the list itself changes only when the back end's item events bring the positions.

// The place Alt+Up / Alt+Down moves a row to, or null at the list's end.
export function keyTarget(index: number, count: number, key: 'ArrowUp' | 'ArrowDown'): number | null {
  const target = key === 'ArrowUp' ? index - 1 : index + 1;
  return target < 0 || target >= count ? null : target;
}

// Where the drop line of the row under the pointer shows: after it when it lies below the dragged row.
export const dropSide = (dragged: number, over: number): 'before' | 'after' => (over > dragged ? 'after' : 'before');

// The `move_in_queue` arguments of a move, none when the place stays.
export function moveArgs(id: string, from: number, to: number): { ids: string[]; delta: number } | null {
  return from === to ? null : { ids: [id], delta: to - from };
}
