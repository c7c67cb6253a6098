import { beforeEach, expect, test } from 'vitest';
import { invoke } from '../../shell/bridge/client';
import { toastStore } from '../../shell/stores/toast_store';
import { hexEncode } from '../../shell/route';
import { createItemStore } from '../../shell/stores/item_store';
import { createUiStore } from '../../shell/stores/ui_store';
import { dragCarriesDownloads, handleDroppedData, type DroppedData } from './dropped_data';
import { createItemActions } from './item_actions';

const sent = () => window.__vanduMock!.log.map((c) => ({ cmd: c.cmd, args: c.args }));
const toasts = () => toastStore.getState().toasts.map((t) => [t.kind, t.title, t.body ?? '']);

beforeEach(async () => {
  await invoke('native_material');
  window.__vanduMock!.stop();
  (window.__vanduMock!.log as unknown[]).length = 0;
  toastStore.setState({ toasts: [] });
});

// jsdom's files have no arrayBuffer(); the web view's have.
if (!('arrayBuffer' in File.prototype)) {
  Object.defineProperty(File.prototype, 'arrayBuffer', {
    value(this: File) {
      return new Promise<ArrayBuffer>((resolve) => {
        const reader = new FileReader();
        reader.onload = () => resolve(reader.result as ArrayBuffer);
        reader.readAsArrayBuffer(this);
      });
    },
  });
}

const torrentFile = new File([new Uint8Array([100, 52, 58])], 'Linux.TORRENT');
const drop = (data: Partial<DroppedData>): DroppedData => ({ files: [], uriList: '', text: '', ...data });

const magnet = 'magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567';

test.each<[string, DroppedData, object[], string[][]]>([
  ['one magnet link opens the torrent window with the hex of the trimmed link', drop({ text: `  ${magnet}\n` }),
    [{ cmd: 'open_window', args: { kind: 'torrent', id: hexEncode(magnet) } }], []],
  ['one http link goes to add_url', drop({ text: 'see https://a.example/file.zip' }),
    [{ cmd: 'add_url', args: { args: { url: 'https://a.example/file.zip' } } }], []],
  ['two links go to batch_from_text', drop({ text: 'https://a.example/1.zip and ftp://b.example/2.iso' }),
    [{ cmd: 'batch_from_text', args: { text: 'https://a.example/1.zip\nftp://b.example/2.iso' } }], []],
  ['the link list wins over the text', drop({ uriList: '# comment\nhttps://list.example/a.bin', text: 'https://text.example/b.bin' }),
    [{ cmd: 'add_url', args: { args: { url: 'https://list.example/a.bin' } } }], []],
  ['plain words: "Nothing to download"', drop({ text: 'just some words' }), [],
    [['error', 'Nothing to download', 'The dropped text contains no http(s), ftp or magnet address.']]],
  ['an empty drop does nothing', drop({ text: '   ' }), [], []],
  ['a .torrent file with plain words: no "Nothing to download"', drop({ files: [torrentFile], text: 'some words' }),
    [{ cmd: 'inspect_torrent', args: { source: { type: 'file', value: 'ZDQ6' } } }],
    [['error', 'Could not read Linux.TORRENT', 'Torrent downloads are not available yet']]],
  ['other files are not read', drop({ files: [new File(['x'], 'notes.txt')] }), [], []],
])('%s', async (_why, data, commands, shown) => {
  await handleDroppedData(data, { categories: () => [], addUrl: createItemActions({
    items: createItemStore(), ui: createUiStore(), pickFolder: async () => null, clipboardWrite: async () => true,
  }).addUrl });
  expect(sent()).toEqual(commands);
  expect(toasts()).toEqual(shown);
});

test.each([
  ['add_url', drop({ text: 'https://a.example/file.zip' }), 'Could not add the address'],
  ['open_window', drop({ text: magnet }), 'Could not open the torrent'],
])('a failing %s shows its error', async (cmd, data, title) => {
  window.__vanduMock!.fail(cmd, 'the back end said no');
  try {
    await handleDroppedData(data, { categories: () => [], addUrl: createItemActions({
      items: createItemStore(), ui: createUiStore(), pickFolder: async () => null, clipboardWrite: async () => true,
    }).addUrl });
  } finally {
    window.__vanduMock!.fail(cmd, null);
  }
  expect(toasts()).toEqual([['error', title, 'the back end said no']]);
});

test.each([
  [['text/uri-list'], true], [['text/plain'], true], [['Files'], true], [['text/html'], false], [[], false],
])('a drag of %j is taken: %s', (types, taken) => {
  expect(dragCarriesDownloads(types)).toBe(taken);
});
