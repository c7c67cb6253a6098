// The mock's scripted phone refuses as the back end does, pairs after the page approved, and
// walks a relayed download to its completion, the download item with it.
import { describe, expect, test } from 'vitest';
import { MockBackend } from './backend';
import { fixtureBootstrap } from './fixtures';
import type { RelayScript } from './relay_commands';

const mock = (relay: RelayScript['relay']) => new MockBackend(fixtureBootstrap(), { relay });
const snap = async (m: MockBackend) => (await m.call('relay_snapshot', {})) as Record<string, any>;
const command = (m: MockBackend, name: unknown) => m.call('relay_command', { command: name });

describe('relay_command on the scripted phone', () => {
  test.each([
    ['Pause', 'Unknown Relay command'],
    ['', 'Unknown Relay command'],
    [7, 'Unknown Relay command'],
  ])('%j is refused with "%s"', async (name, text) => {
    await expect(command(mock({ start: 'pairing' }), name)).rejects.toBe(text);
  });

  test('without a pending pairing, approve and reject are refused; a second reject is too', async () => {
    const m = mock({ start: 'ready' });
    await expect(command(m, 'approve_pairing')).rejects.toBe('No pairing request is waiting');
    const pairing = mock({ start: 'pairing' });
    await expect(command(pairing, 'reject_pairing')).resolves.toBeNull();
    await expect(command(pairing, 'reject_pairing')).rejects.toBe('No pairing request is waiting');
    expect((await snap(pairing)).link).toBe('disconnected');
  });

  test('pairing, approved here, is ready with the next snapshot; acknowledge twice succeeds', async () => {
    const m = mock({ start: 'pairing', code: '123456' });
    expect(await snap(m)).toMatchObject({ link: 'pairing', pairingCode: '123456', device: null });
    await command(m, 'approve_pairing');
    expect(await snap(m)).toMatchObject({ link: 'ready', pairingCode: null, device: { name: 'Pixel 8' }, usb: { connected: true } });
    await command(m, 'acknowledge_same_network');
    await command(m, 'acknowledge_same_network');
    expect((await snap(m)).network.sameNetworkAcknowledged).toBe(true);
  });
});

test('"enable" starts a relayed download that completes with its time saved and its item', async () => {
  const m = mock({ start: 'ready', download: { fileName: 'f.bin', totalSize: 12 * 1024 * 1024, chunks: 4 } });
  await command(m, 'enable');
  let last = await snap(m);
  expect(last.link).toBe('downloading');
  for (let n = 0; n < 50 && last.downloads[0].state !== 'completed'; n++) last = await snap(m);
  const [d] = last.downloads;
  expect(d).toMatchObject({ state: 'completed', committedBytes: 12 * 1024 * 1024, timeSaved: { savedSecs: 15 } });
  expect(d.chunks.every((c: { state: string }) => c.state === 'committed')).toBe(true);
  expect(last.link).toBe('ready');
  const items = (await m.call('bootstrap', {})) as { items: { id: string; status: string }[] };
  expect(items.items.find((i) => i.id === d.itemId)?.status).toBe('completed');
  m.hook.stop();
});

test('without a script there is no relay', async () => {
  await expect(new MockBackend().call('relay_snapshot', {})).rejects.toBe('Command relay_snapshot not found');
});
