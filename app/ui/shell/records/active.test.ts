import { describe, expect, test } from 'vitest';
import { DownloadStatusNames, ItemStatusGroups } from './generated';
import { activeStatuses, busyStatuses, startableStatuses } from './active';
import { canPause, canResume, isActive } from '../../texts/items/status';

// The pages' status groups are the item status table's, as generated: none restated by hand.
describe('item status groups of the pages', () => {
  test.each(DownloadStatusNames.map((status) => [status]))('%s belongs to the generated groups', (status) => {
    expect(activeStatuses.has(status)).toBe(ItemStatusGroups.active.includes(status));
    expect(busyStatuses.has(status)).toBe(ItemStatusGroups.busy.includes(status));
    expect(startableStatuses.has(status)).toBe(ItemStatusGroups.startable.includes(status));
    expect(isActive(status)).toBe(ItemStatusGroups.active.includes(status));
    expect(canPause(status)).toBe(ItemStatusGroups.busy.includes(status));
    expect(canResume(status)).toBe(ItemStatusGroups.startable.includes(status));
  });
});
