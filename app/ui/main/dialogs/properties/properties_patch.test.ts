import { expect, test } from 'vitest';
import type { DownloadItem } from '../../../shell/records/generated';
import { connectionsLimit, initialProperties, propertiesPatch, type PropertiesForm } from './properties_patch';

const item = {
  id: 'i1', fileName: 'a.iso', url: 'https://h.example/a.iso', saveDir: '/dl', category: 'other', connections: 8,
  checksum: 'sha256:ab', description: 'note',
} as DownloadItem;

test.each<[string, Partial<PropertiesForm>, object]>([
  ['nothing changed sends nothing', {}, {}],
  ['each changed field alone', { fileName: 'b.iso', connections: 4 }, { fileName: 'b.iso', connections: 4 }],
  ['an emptied checksum clears it', { checksum: '' }, { checksum: null }],
  ['a new checksum as typed', { checksum: 'md5:00' }, { checksum: 'md5:00' }],
  ['a user name without a password sends an empty password', { username: 'me' }, { username: 'me', password: '' }],
  ['a password without a user name sends nothing', { password: 'secret' }, {}],
  ['folder, note, category and address', { saveDir: '/x', description: '', category: 'video', url: 'https://h.example/b' },
    { saveDir: '/x', description: '', category: 'video', url: 'https://h.example/b' }],
])('%s', (_, change, patch) => expect(propertiesPatch(item, { ...initialProperties(item), ...change })).toEqual(patch));

test('a missing checksum shows as empty and an untouched empty field sends nothing', () => {
  const bare = { ...item, checksum: null };
  expect(initialProperties(bare).checksum).toBe('');
  expect(propertiesPatch(bare, initialProperties(bare))).toEqual({});
});

test.each([[null, 32], [{}, 32], [{ downloads: {} }, 32], [{ downloads: { maxConnections: 16 } }, 16], [{ downloads: { maxConnections: 0 } }, 32]])(
  'connections up to the setting: %j → %i', (settings, max) => expect(connectionsLimit(settings)).toBe(max));
