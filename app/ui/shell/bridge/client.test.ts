import { afterEach, describe, expect, test, vi } from 'vitest';
import { activeDownloads, hfCode, isZipCancelled, zipCode } from './error_codes';
import { MockBackend } from './mock/backend';
import type { GrabberConfig } from '../records/generated';

type Client = typeof import('./client');
type Commands = typeof import('./commands');

// A page with a fresh client module, as a new window would load it.
async function freshPage(): Promise<{ client: Client; commands: Commands }> {
  vi.resetModules();
  return { client: await import('./client'), commands: await import('./commands') };
}

const sent: { cmd: string; args: unknown }[] = [];
const grabberConfig: GrabberConfig = {
  startUrl: 'https://site.test/', depth: 1, scope: 'sameHost', extensions: [], includeEmbedded: false,
  filesAnyHost: true, maxPages: 10, concurrency: 6, exclude: [], fetchSizes: true, login: null, userAgent: '', cookies: '',
};
const servers: MockBackend[] = [];

function server(): MockBackend {
  const backend = new MockBackend();
  servers.push(backend);
  return backend;
}

// The host's message handler and bridge object, answering from a mock back end the way WebKit
// does: the result's JSON text, raw bytes as {"$bytes": …}, a failure as an Error.
function fakeWebKit(backend: MockBackend) {
  const listeners = new Map<string, ((payload: unknown) => void)[]>();
  window.__VANDU__ = {
    label: 'main',
    listen: (event, handler) => {
      listeners.set(event, [...(listeners.get(event) ?? []), handler]);
      return () => listeners.set(event, (listeners.get(event) ?? []).filter((h) => h !== handler));
    },
    __emit: (name, text) => (listeners.get(name) ?? []).forEach((h) => h(JSON.parse(text))),
    call: (message) => window.webkit!.messageHandlers!.vandu!.postMessage(message),
  };
  backend.listen('core', (payload) => window.__VANDU__!.__emit('core', JSON.stringify(payload)));
  window.webkit = {
    messageHandlers: {
      vandu: {
        async postMessage({ cmd, args }) {
          sent.push({ cmd, args });
          if (cmd === 'read_sound_file') return JSON.stringify({ $bytes: btoa('RIFF') });
          try {
            return JSON.stringify(await backend.call(cmd, args));
          } catch (text) {
            throw new Error(String(text));
          }
        },
      },
    },
  };
}

// The test bridge's socket, answering from a mock back end with its frames; it opens only after
// the page's first calls were made.
function fakeSocket(backend: MockBackend) {
  window.history.replaceState(null, '', '/index.html?bridge=ws&label=main&token=0123#/main');
  class FakeSocket extends EventTarget {
    static readonly OPEN = 1;
    static last: FakeSocket | undefined;
    readyState = 0;
    constructor(readonly url: string) {
      super();
      FakeSocket.last = this;
      backend.listen('core', (payload) => this.deliver({ event: 'core', payload }));
      setTimeout(() => {
        this.readyState = 1;
        this.dispatchEvent(new Event('open'));
      }, 0);
    }
    deliver(frame: unknown) {
      this.dispatchEvent(new MessageEvent('message', { data: JSON.stringify(frame) }));
    }
    send(text: string) {
      const { id, cmd, args } = JSON.parse(text);
      sent.push({ cmd, args });
      if (cmd === 'read_sound_file') return this.deliver({ id, ok: true, value: { $bytes: btoa('RIFF') } });
      backend.call(cmd, args).then(
        (value) => this.deliver({ id, ok: true, value }),
        (error) => this.deliver({ id, ok: false, error: String(error) }),
      );
    }
  }
  vi.stubGlobal('WebSocket', FakeSocket);
  return FakeSocket;
}

afterEach(() => {
  for (const backend of servers.splice(0)) backend.hook.stop();
  window.__vanduMock?.stop();
  delete window.__VANDU__;
  delete window.webkit;
  delete window.__vanduMock;
  delete window.__vanduInvoke;
  window.history.replaceState(null, '', '/');
  vi.unstubAllGlobals();
  sent.length = 0;
});

describe('error codes', () => {
  test.each<[string, number | null]>([
    ['install failed: ACTIVE_DOWNLOADS:3 running', 3],
    ['ACTIVE_DOWNLOADS:12', 12],
    ['ACTIVE_DOWNLOADS:', null],
    ['active_downloads:3', null],
    ['install failed', null],
  ])('activeDownloads(%j) is %j', (text, count) => {
    expect(activeDownloads(text)).toBe(count);
  });

  test.each<[string, string | null, string | null, boolean]>([
    ['zip:cancelled', 'cancelled', null, true],
    ['zip:notZip', 'notZip', null, false],
    ['extract failed: zip:cancelled', null, null, false],
    ['zip:cancelled ', null, null, false],
    ['zip:whatever', null, null, false],
    ['hf:gated', null, 'gated', false],
    ['hf:gated!', null, null, false],
    ['model hub: hf:gated', null, null, false],
    ['hf:rateLimited', null, 'rateLimited', false],
  ])('%j', (text, zip, hf, cancelled) => {
    expect(zipCode(text)).toBe(zip);
    expect(hfCode(text)).toBe(hf);
    expect(isZipCancelled(text)).toBe(cancelled);
  });
});

describe('wrappers', () => {
  type Row = [string, (c: Commands) => Promise<unknown>, string, object];
  const queue = { id: 'q', name: 'Q' };
  const sniffed = { url: 's', kind: 'direct', mime: null, size: null, label: null };
  const presentArgs = { kind: 'model' as const, id: 'o/r', sha: 's', files: [], folder: '/m' };
  const mediaFile = {
    path: '/m', name: 'm', size: 0, kind: 'other' as const, ext: '', width: null, height: null, duration: null,
    fps: null, videoCodec: null, audioCodec: null, videoKbps: null, audioKbps: null, hasAudio: false,
    hasAlpha: false, hasCover: false, pixFmt: null, tiled: false, folder: false, targets: [], problem: null,
  };
  const rows: Row[] = [
    ['bootstrap', (c) => c.bootstrap(), 'bootstrap', {}],
    ['updateSettings', (c) => c.updateSettings({ sounds: { volume: 1 } }), 'update_settings', { patch: { sounds: { volume: 1 } } }],
    ['toggleSpeedLimiter', (c) => c.toggleSpeedLimiter(), 'toggle_speed_limiter', {}],
    ['nativeMaterial', (c) => c.nativeMaterial(), 'native_material', {}],
    ['systemProfile', (c) => c.systemProfile(), 'system_profile', {}],
    ['mainWindowStartsVisible', (c) => c.mainWindowStartsVisible(), 'main_window_starts_visible', {}],
    ['appRunId', (c) => c.appRunId(), 'app_run_id', {}],
    ['setUiLanguage', (c) => c.setUiLanguage('de'), 'set_ui_language', { language: 'de' }],
    ['removeDeletedFiles', (c) => c.removeDeletedFiles(), 'remove_deleted_files', {}],
    ['setAutostart', (c) => c.setAutostart(true), 'set_autostart', { enabled: true }],
    ['quit', (c) => c.quit(), 'quit_app', {}],
    ['freeSpace', (c) => c.freeSpace('/d'), 'free_space', { path: '/d' }],
    ['pathExists', (c) => c.pathExists('/d/f'), 'path_exists', { path: '/d/f' }],
    ['exportList', (c) => c.exportList('/l'), 'export_list', { path: '/l' }],
    ['importList', (c) => c.importList('/l'), 'import_list', { path: '/l' }],
    ['exportSettings', (c) => c.exportSettings('/s'), 'export_settings', { path: '/s' }],
    ['importSettings', (c) => c.importSettings('/s'), 'import_settings', { path: '/s' }],
    ['exportDiagnostics', (c) => c.exportDiagnostics('/z'), 'export_diagnostics', { path: '/z' }],
    ['startItems', (c) => c.startItems(['a']), 'start_items', { ids: ['a'] }],
    ['pauseItems', (c) => c.pauseItems(['a']), 'pause_items', { ids: ['a'] }],
    ['pauseAll', (c) => c.pauseAll(), 'pause_all', {}],
    ['resumeAll', (c) => c.resumeAll(), 'resume_all', {}],
    ['deleteItems', (c) => c.deleteItems(['a'], true, false), 'delete_items', { ids: ['a'], deleteFiles: true, permanent: false }],
    ['itemsWithoutTrash', (c) => c.itemsWithoutTrash(['a']), 'items_without_trash', { ids: ['a'] }],
    ['restoreItems', (c) => c.restoreItems(['a']), 'restore_items', { ids: ['a'] }],
    ['emptyTrash', (c) => c.emptyTrash(), 'empty_trash', {}],
    ['removeCompleted', (c) => c.removeCompleted(), 'remove_completed', {}],
    ['redownload', (c) => c.redownload('a'), 'redownload', { id: 'a' }],
    ['updateItem', (c) => c.updateItem('a', { fileName: 'b' }), 'update_item', { id: 'a', patch: { fileName: 'b' } }],
    ['itemDetails', (c) => c.itemDetails('a'), 'item_details', { id: 'a' }],
    ['openItem', (c) => c.openItem('a'), 'open_item', { id: 'a' }],
    ['revealItem', (c) => c.revealItem('a'), 'reveal_item', { id: 'a' }],
    ['startFileDrag', (c) => c.startFileDrag('a'), 'start_file_drag', { id: 'a' }],
    ['extractItem', (c) => c.extractItem('a'), 'extract_item', { id: 'a' }],
    ['assignToQueue', (c) => c.assignToQueue(['a'], null), 'assign_to_queue', { ids: ['a'], queueId: null }],
    ['moveToFolder', (c) => c.moveToFolder(['a'], '/d'), 'move_to_folder', { ids: ['a'], dir: '/d' }],
    ['moveInQueue', (c) => c.moveInQueue(['a'], -1), 'move_in_queue', { ids: ['a'], delta: -1 }],
    ['openPath', (c) => c.openPath('/p'), 'open_path', { path: '/p' }],
    ['openFile', (c) => c.openFile('/p'), 'open_file', { path: '/p' }],
    ['revealPath', (c) => c.revealPath('/p'), 'reveal_path', { path: '/p' }],
    ['openWindow', (c) => c.openWindow('addurl'), 'open_window', { kind: 'addurl', id: null }],
    ['openDetails', (c) => c.openDetails('a'), 'open_details', { id: 'a' }],
    ['openTools', (c) => c.openTools({ tab: 'shrink' }), 'open_tools', { request: { tab: 'shrink' } }],
    ['toggleMini', (c) => c.toggleMini(), 'toggle_mini', {}],
    ['toggleDropzone', (c) => c.toggleDropzone(), 'toggle_dropzone', {}],
    ['placePulse', (c) => c.placePulse(), 'place_pulse', { height: null, width: null }],
    ['showMain', (c) => c.showMain(), 'show_main', {}],
    ['upsertQueue', (c) => c.upsertQueue(queue as never), 'upsert_queue', { queue }],
    ['deleteQueue', (c) => c.deleteQueue('q'), 'delete_queue', { id: 'q' }],
    ['startQueue', (c) => c.startQueue('q'), 'start_queue', { id: 'q' }],
    ['stopQueue', (c) => c.stopQueue('q'), 'stop_queue', { id: 'q' }],
    ['nextScheduleRuns', (c) => c.nextScheduleRuns(), 'next_schedule_runs', {}],
    ['wakeTimersAllowed', (c) => c.wakeTimersAllowed(), 'wake_timers_allowed', {}],
    ['cancelPostAction', (c) => c.cancelPostAction(), 'cancel_post_action', {}],
    ['upsertCategory', (c) => c.upsertCategory(queue as never), 'upsert_category', { category: queue }],
    ['deleteCategory', (c) => c.deleteCategory('c'), 'delete_category', { id: 'c' }],
    ['addUrl', (c) => c.addUrl({ url: 'u' }), 'add_url', { args: { url: 'u' } }],
    ['getCapture', (c) => c.getCapture('c'), 'get_capture', { id: 'c' }],
    ['confirmCapture', (c) => c.confirmCapture({ id: 'c' }), 'confirm_capture', { decision: { id: 'c' } }],
    ['cancelCapture', (c) => c.cancelCapture('c'), 'cancel_capture', { id: 'c' }],
    ['reprobeCapture', (c) => c.reprobeCapture('c', 'u', 'p'), 'reprobe_capture', { id: 'c', username: 'u', password: 'p' }],
    ['zipContents', (c) => c.zipContents('c'), 'zip_contents', { id: 'c' }],
    ['extractZipFile', (c) => c.extractZipFile('c', 2, '/d'), 'extract_zip_file', { id: 'c', index: 2, dir: '/d' }],
    ['cancelZipFile', (c) => c.cancelZipFile('c', 2), 'cancel_zip_file', { id: 'c', index: 2 }],
    ['batchFromText', (c) => c.batchFromText('t'), 'batch_from_text', { text: 't' }],
    ['batchFromPattern', (c) => c.batchFromPattern('p'), 'batch_from_pattern', { pattern: 'p' }],
    ['getBatch', (c) => c.getBatch('b'), 'get_batch', { id: 'b' }],
    ['confirmBatch', (c) => c.confirmBatch({ id: 'b' }), 'confirm_batch', { decision: { id: 'b' } }],
    ['cancelBatch', (c) => c.cancelBatch('b'), 'cancel_batch', { id: 'b' }],
    ['getVideo', (c) => c.getVideo('v'), 'get_video', { id: 'v' }],
    ['openVideoUrl', (c) => c.openVideoUrl('u'), 'open_video_url', { url: 'u' }],
    ['probeVideo', (c) => c.probeVideo('u'), 'probe_video', { url: 'u' }],
    ['confirmVideo', (c) => c.confirmVideo({ captureId: 'v' }), 'confirm_video', { decision: { captureId: 'v' } }],
    ['cancelVideo', (c) => c.cancelVideo('v'), 'cancel_video', { id: 'v' }],
    ['addStream', (c) => c.addStream({ stream: sniffed, pageUrl: null, title: null }), 'add_stream', { args: { stream: sniffed, pageUrl: null, title: null } }],
    ['readTorrentFile', (c) => c.readTorrentFile('/t'), 'read_torrent_file', { path: '/t' }],
    ['inspectTorrent', (c) => c.inspectTorrent({ type: 'url', value: 'u' }), 'inspect_torrent', { source: { type: 'url', value: 'u' } }],
    ['addTorrent', (c) => c.addTorrent({ source: { type: 'url', value: 'u' }, name: 'n' }), 'add_torrent', { args: { source: { type: 'url', value: 'u' }, name: 'n' } }],
    ['hfContext', (c) => c.hfContext(), 'hf_context', {}],
    ['hfRepo', (c) => c.hfRepo('org/r'), 'hf_repo', { input: 'org/r' }],
    ['hfSearch', (c) => c.hfSearch('q'), 'hf_search', { query: 'q' }],
    ['hfPresent', (c) => c.hfPresent(presentArgs), 'hf_present', { args: presentArgs }],
    ['hfAdd', (c) => c.hfAdd({ ...presentArgs, mode: null }), 'hf_add', { args: { ...presentArgs, mode: null } }],
    ['mediaInspect', (c) => c.mediaInspect(['/m']), 'media_inspect', { paths: ['/m'] }],
    ['mediaPlan', (c) => c.mediaPlan([mediaFile], 5), 'media_plan', { files: [mediaFile], targetBytes: 5 }],
    ['mediaStart', (c) => c.mediaStart({ op: 'zip', paths: ['/m'] }), 'media_start', { request: { op: 'zip', paths: ['/m'] } }],
    ['mediaCancel', (c) => c.mediaCancel('j'), 'media_cancel', { id: 'j' }],
    ['mediaJobs', (c) => c.mediaJobs(), 'media_jobs', {}],
    ['mediaClear', (c) => c.mediaClear(), 'media_clear', {}],
    ['grabberProjects', (c) => c.grabberProjects(), 'grabber_projects', {}],
    ['startGrabber', (c) => c.startGrabber(null, 'n', grabberConfig), 'start_grabber', { projectId: null, name: 'n', config: grabberConfig }],
    ['stopGrabber', (c) => c.stopGrabber('p'), 'stop_grabber', { projectId: 'p' }],
    ['deleteGrabberProject', (c) => c.deleteGrabberProject('p'), 'delete_grabber_project', { projectId: 'p' }],
    ['downloadGrabbed', (c) => c.downloadGrabbed('p', ['u'], null, true), 'download_grabbed', { projectId: 'p', urls: ['u'], saveDir: null, keepStructure: true }],
    ['toolStatus', (c) => c.toolStatus(), 'tool_status', {}],
    ['ensureTools', (c) => c.ensureTools(), 'ensure_tools', {}],
    ['updateYtdlp', (c) => c.updateYtdlp(), 'update_ytdlp', {}],
    ['integrationStatus', (c) => c.integrationStatus(), 'integration_status', {}],
    ['repairIntegration', (c) => c.repairIntegration(), 'repair_integration', {}],
    ['extensionDir', (c) => c.extensionDir(), 'extension_dir', {}],
    ['extensionFolder', (c) => c.extensionFolder(true), 'extension_folder', { firefox: true }],
    ['openBrowser', (c) => c.openBrowser('chrome'), 'open_browser', { browser: 'chrome' }],
    ['openExtensionStore', (c) => c.openExtensionStore('chrome'), 'open_extension_store', { browser: 'chrome' }],
    ['playSound', (c) => c.playSound('complete'), 'play_sound', { kind: 'complete', completeSound: null }],
    ['readSoundFile', (c) => c.readSoundFile('/s.wav'), 'read_sound_file', { path: '/s.wav' }],
    ['checkUpdate', (c) => c.checkUpdate(), 'check_update', {}],
    ['listUpdates', (c) => c.listUpdates(), 'list_updates', {}],
    ['updateConfig', (c) => c.updateConfig(), 'update_config', {}],
    ['installUpdate', (c) => c.installUpdate(), 'install_update', { version: null }],
    ['setUpdateConfig', (c) => c.setUpdateConfig({ channel: 'beta', stableFeed: null }), 'set_update_config', { channel: 'beta', stableFeed: null }],
    ['relaySnapshot', (c) => c.relaySnapshot(), 'relay_snapshot', {}],
    ['relayCommand', (c) => c.relayCommand('pause'), 'relay_command', { command: 'pause' }],
    ['accountSignIn', (c) => c.accountSignIn('e', 'p'), 'account_sign_in', { email: 'e', password: 'p' }],
    ['accountSignUp', (c) => c.accountSignUp('e', 'p'), 'account_sign_up', { email: 'e', password: 'p' }],
    ['accountRecover', (c) => c.accountRecover('e'), 'account_recover', { email: 'e' }],
    ['accountOauth', (c) => c.accountOauth('google'), 'account_oauth', { provider: 'google' }],
    ['accountSignOut', (c) => c.accountSignOut(), 'account_sign_out', {}],
    ['accountProfile', (c) => c.accountProfile(), 'account_profile', {}],
  ];

  test.each(rows.map(([name, call, cmd, args]) => [name, cmd, args, call] as const))('%s sends %s with %j', async (_name, cmd, args, call) => {
    fakeWebKit(server());
    const { commands } = await freshPage();
    await call(commands).catch(() => {});
    expect(sent).toHaveLength(1);
    expect(sent[0]!.cmd).toBe(cmd);
    // The JSON text, so that an absent value sent as null differs from an omitted key.
    expect(JSON.stringify(sent[0]!.args)).toBe(JSON.stringify(args));
  });

  test('every wrapper has a row', async () => {
    const { commands } = await freshPage();
    expect(Object.keys(commands).sort()).toEqual(rows.map(([name]) => name).sort());
  });

  test('optional values given are sent', async () => {
    fakeWebKit(server());
    const { commands } = await freshPage();
    await commands.installUpdate('2.0.0').catch(() => {});
    await commands.placePulse(120, 300).catch(() => {});
    await commands.playSound('complete', 'chime').catch(() => {});
    await commands.openWindow('torrent', 'ab').catch(() => {});
    expect(sent.map((s) => s.args)).toEqual([
      { version: '2.0.0' },
      { height: 120, width: 300 },
      { kind: 'complete', completeSound: 'chime' },
      { kind: 'torrent', id: 'ab' },
    ]);
  });
});

describe('transports', () => {
  const setups: [string, (backend: MockBackend) => void][] = [
    ['the mock', () => {}],
    ['the message handler', fakeWebKit],
    ['the bridge socket', fakeSocket],
  ];

  test.each(setups)('over %s the same calls give the same answers', async (name, setup) => {
    setup(server());
    const { client, commands } = await freshPage();
    expect(client.inApp).toBe(name !== 'the mock');

    const [boot, items] = await Promise.all([commands.bootstrap(), commands.bootstrap().then((b) => b.items.length)]);
    expect(boot).toEqual(await server().call('bootstrap', {}));
    expect(items).toBe(boot.items.length);
    expect(items).toBeGreaterThan(1);
    // Tests reach into the page only outside a program window.
    expect(window.__vanduInvoke !== undefined).toBe(name !== 'the message handler');
    await expect(client.invoke('nosuch')).rejects.toBe('Command nosuch not found');
    await expect(commands.updateItem('zz', {})).rejects.toBe('unknown item: zz');
    await expect(commands.deleteQueue('main')).rejects.toBe('The main queue cannot be deleted');

    const events: unknown[] = [];
    const unlisten = await client.onCoreEvent((event) => events.push(event));
    await commands.startItems(['a1']);
    await vi.waitFor(() => expect(events).toContainEqual({ type: 'itemUpdated', payload: expect.objectContaining({ id: 'a1', status: 'downloading' }) }), { timeout: 30_000 });
    unlisten();
    await commands.startItems(['b2']);
    await new Promise((resolve) => setTimeout(resolve, 0));
    const updates = events as { type: string; payload: { id?: string } }[];
    expect(updates.filter((e) => e.type === 'itemUpdated' && e.payload.id === 'b2')).toEqual([]);
  });

  test.each(setups.slice(1))('over %s raw bytes arrive as an ArrayBuffer', async (_name, setup) => {
    setup(server());
    const { commands } = await freshPage();
    const bytes = await commands.readSoundFile('/s.wav');
    expect(bytes).toBeInstanceOf(ArrayBuffer);
    expect(new TextDecoder().decode(bytes)).toBe('RIFF');
  });

  test('the socket opens at the page address with the label and token, and calls wait for it', async () => {
    const Socket = fakeSocket(server());
    const { client } = await freshPage();
    const answer = client.invoke<boolean>('native_material');
    await expect(answer).resolves.toBe(false);
    expect(Socket.last!.url).toBe(`ws://${window.location.host}/bridge?label=main&token=0123`);
    expect(window.__VANDU__?.label).toBe('main');
  });

  test('a closed socket rejects the calls it still owes', async () => {
    const Socket = fakeSocket(server());
    const { client } = await freshPage();
    await client.invoke('native_material');
    Socket.last!.send = () => {};
    const never = client.invoke('cancel_post_action');
    Socket.last!.dispatchEvent(new Event('close'));
    await expect(never).rejects.toBe('the test bridge closed');
  });
});
