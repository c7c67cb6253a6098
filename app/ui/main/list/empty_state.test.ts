import { expect, test } from 'vitest';
import type { ListView } from '../../shell/stores/item_data';
import { emptyState } from './empty_state';

test.each<[ListView, string, string, string | undefined, string, string | null]>([
  [{ kind: 'all' }, 'iso', 'failed', undefined, 'No matches for “iso”', 'clearSearch'],
  [{ kind: 'trash' }, '', 'failed', undefined, 'Nothing here with this filter', 'showAll'],
  [{ kind: 'trash' }, '', 'all', undefined, 'Trash is empty', null],
  [{ kind: 'queue', id: 'q' }, '', 'all', 'Nightly', 'Nightly is empty', null],
  [{ kind: 'queue', id: 'q' }, '', 'all', undefined, 'This queue is empty', null],
  [{ kind: 'status', id: 'finished' }, '', 'all', undefined, 'Nothing finished yet', null],
  [{ kind: 'status', id: 'unfinished' }, '', 'all', undefined, 'All caught up', null],
  [{ kind: 'category', id: 'video' }, '', 'all', undefined, 'No downloads in this category', 'addUrl'],
  [{ kind: 'grabber', id: 'p' }, '', 'all', undefined, 'Nothing downloaded from this project', 'openProject'],
  [{ kind: 'all' }, '   ', 'all', undefined, 'No downloads yet', 'addUrl'],
])('%j, search %j, chip %s: %s', (view, search, chip, queue, heading, button) => {
  const state = emptyState(view, search, chip, queue);
  expect(state.heading).toBe(heading);
  expect(state.button).toBe(button);
});
