import { beforeEach, describe, expect, test } from 'vitest';
import { invoke } from './bridge/client';
import { dialogCommands, windowCommands } from './bridge/host_commands';
import { clipboardRead, clipboardWrite } from './clipboard';
import { pickFile, pickFolder, pickSaveFile } from './pickers';
import { close, isMaximized, onResized, setAlwaysOnTop, startsDrag, toggleMaximize } from './window_controls';

const mock = () => window.__vanduMock!;
const argsOf = (cmd: string) => mock().log.filter((c) => c.cmd === cmd).map((c) => c.args);

beforeEach(async () => {
  await invoke('native_material');
  for (const cmd of ['clipboard_write', 'clipboard_read', windowCommands.isMaximized, windowCommands.close]) mock().fail(cmd, null);
  for (const cmd of Object.values(dialogCommands)) mock().answer(cmd, undefined);
});

describe('the clipboard', () => {
  test('over a failing command gives false and an empty text', async () => {
    mock().fail('clipboard_write', 'no display');
    mock().fail('clipboard_read', 'no display');
    expect(await clipboardWrite('x')).toBe(false);
    expect(await clipboardRead()).toBe('');
  });

  test('a text that is not a string reads as empty; a write sends the key text', async () => {
    mock().answer('clipboard_read', 42);
    expect(await clipboardRead()).toBe('');
    mock().answer('clipboard_read', 'copied');
    expect(await clipboardRead()).toBe('copied');
    mock().answer('clipboard_read', undefined);
    mock().answer('clipboard_write', null);
    expect(await clipboardWrite('https://a.example/')).toBe(true);
    expect(argsOf('clipboard_write').at(-1)).toEqual({ text: 'https://a.example/' });
  });
});

describe('the pickers', () => {
  test('a cancelled pick gives null, a failing one too', async () => {
    expect([await pickFolder('/home'), await pickFile(), await pickSaveFile('/a.txt')]).toEqual([null, null, null]);
    mock().fail(dialogCommands.open, 'no portal');
    expect(await pickFile()).toBeNull();
    mock().fail(dialogCommands.open, null);
  });

  test('a pick gives the path (or the first of a list) and sends the defaults and filters', async () => {
    mock().answer(dialogCommands.pickFolder, '/home/u/Videos');
    mock().answer(dialogCommands.open, ['/tmp/a.torrent']);
    mock().answer(dialogCommands.save, '');
    const filters = [{ name: 'Torrents', extensions: ['torrent'] }];
    expect(await pickFolder('/home/u')).toBe('/home/u/Videos');
    expect(await pickFile(filters)).toBe('/tmp/a.torrent');
    expect(await pickSaveFile('/home/u/list.txt', filters)).toBeNull();
    expect(argsOf(dialogCommands.pickFolder).at(-1)).toEqual({ defaultPath: '/home/u' });
    expect(argsOf(dialogCommands.open).at(-1)).toEqual({ directory: false, multiple: false, filters });
    expect(argsOf(dialogCommands.save).at(-1)).toEqual({ defaultPath: '/home/u/list.txt', filters });
  });
});

describe('the window controls', () => {
  test('isMaximized is false when it cannot be told; a toggle notices the resize', async () => {
    mock().fail(windowCommands.isMaximized, 'gone');
    expect(await isMaximized()).toBe(false);
    mock().fail(windowCommands.isMaximized, null);
    let resized = 0;
    const off = onResized(() => resized++);
    await new Promise((resolve) => setTimeout(resolve, 0));
    await toggleMaximize();
    await expect.poll(() => resized, { timeout: 30_000 }).toBe(1);
    expect(await isMaximized()).toBe(true);
    window.dispatchEvent(new Event('resize'));
    expect(resized).toBe(2);
    off();
    await toggleMaximize();
    window.dispatchEvent(new Event('resize'));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(resized).toBe(2);
  });

  test('a failing control does not reject; arguments as the host reads them', async () => {
    mock().fail(windowCommands.close, 'no window');
    await expect(close()).resolves.toBeUndefined();
    await setAlwaysOnTop(true);
    expect(argsOf(windowCommands.setAlwaysOnTop).at(-1)).toEqual({ enabled: true });
  });

  test.each([
    ['the region itself', '<div data-drag-region><span id="t">Title</span></div>', true],
    ['a button in the region', '<div data-drag-region><button id="t">x</button></div>', false],
    ['an input in the region', '<div data-drag-region><input id="t"></div>', false],
    ['a marked no-drag part', '<div data-drag-region><div data-no-drag><b id="t">x</b></div></div>', false],
    ['outside any region', '<div><span id="t">x</span></div>', false],
  ])('a press on %s starts a drag: %s', (_name, html, drags) => {
    document.body.innerHTML = html;
    expect(startsDrag(document.getElementById('t'))).toBe(drags);
  });
});
