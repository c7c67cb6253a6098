// @vitest-environment jsdom
import { act, cleanup, configure, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import type { ToolInfo, ToolsStatus } from '../../../shell/records/generated';
import { itemStore } from '../../../shell/stores/item_store';
import { toastStore } from '../../../shell/stores/toast_store';
import { SettingsSheet } from '../SettingsSheet';
import { toolBadge, toolHint } from './tool_rows';

const mock = () => window.__vanduMock!;
const toasts = () => toastStore.getState().toasts.map((toast) => [toast.kind, toast.title, toast.body ?? '']);
const button = (name: string) => screen.getByRole('button', { name });

// A bound for a loaded machine, not a measure.
configure({ asyncUtilTimeout: 30000 });

const info = (tool: string, change: Partial<ToolInfo> = {}): ToolInfo =>
  ({ tool, path: null, version: null, source: 'missing', message: 'not installed', ...change });
const managed = (tool: string, version: string): ToolInfo =>
  info(tool, { path: `/data/tools/${tool}`, version, source: 'managed', message: null });
const MISSING: ToolsStatus = { ytDlp: info('ytDlp'), ffmpeg: info('ffmpeg'), ffprobe: info('ffprobe'), deno: info('deno') };
const READY: ToolsStatus = {
  ytDlp: managed('ytDlp', '2025.11.12'), ffmpeg: managed('ffmpeg', '7.1'), ffprobe: managed('ffprobe', '7.1'), deno: managed('deno', '2.1.4'),
};

describe('a tool row', () => {
  test.each([
    { name: 'not loaded', tool: null, hint: 'Checking…', badge: { label: 'Missing', warn: true } },
    { name: 'missing', tool: info('deno'), hint: 'unknown version · missing', badge: { label: 'Missing', warn: true } },
    { name: 'managed', tool: managed('ffmpeg', '7.1'), hint: '7.1 · managed · /data/tools/ffmpeg', badge: { label: 'Managed', warn: false } },
    { name: 'system, no version', tool: info('ytDlp', { path: '/usr/bin/yt-dlp', source: 'system' }),
      hint: 'unknown version · system · /usr/bin/yt-dlp', badge: { label: 'System', warn: false } },
    { name: 'custom', tool: info('ytDlp', { path: '/opt/yt-dlp', version: '2025.10.22', source: 'custom' }),
      hint: '2025.10.22 · custom · /opt/yt-dlp', badge: { label: 'Custom', warn: false } },
  ])('$name', ({ tool, hint, badge }) => {
    expect(toolHint(tool)).toBe(hint);
    expect(toolBadge(tool)).toEqual(badge);
  });
});

describe('the Tools group of Video & streams', () => {
  beforeAll(async () => {
    await itemStore.getState().init();
    mock().stop();
  });
  beforeEach(() => {
    toastStore.setState({ toasts: [] });
    mock().answer('tool_status', MISSING);
  });
  afterEach(() => {
    cleanup();
    for (const cmd of ['tool_status', 'ensure_tools', 'update_ytdlp']) {
      mock().answer(cmd, undefined);
      mock().fail(cmd, null);
    }
  });

  test('comes first, shows yt-dlp, ffmpeg and deno but not ffprobe, and reads the status once', async () => {
    const base = mock().calls('tool_status');
    render(<SettingsSheet section="video" />);
    const titles = () => [...document.querySelectorAll('.group__t')].map((e) => e.textContent);
    await waitFor(() => expect(screen.getAllByText('unknown version · missing')).toHaveLength(3));
    expect(titles()[0]).toBe('Tools');
    expect(screen.getByText('Deno (YouTube signatures)')).toBeTruthy();
    expect(screen.queryByText('ffprobe')).toBeNull();
    expect(screen.getAllByText('Missing')).toHaveLength(3);
    expect(screen.getByRole('switch', { name: 'Auto-update yt-dlp' })).toBeTruthy();
    expect(mock().calls('tool_status') - base).toBe(1);
  });

  test.each([
    { press: 'Install / repair tools', cmd: 'ensure_tools', busy: 'Installing…', success: 'Video tools ready', failure: 'Could not install the tools' },
    { press: 'Update yt-dlp now', cmd: 'update_ytdlp', busy: 'Updating…', success: 'yt-dlp is up to date', failure: 'Could not update yt-dlp' },
  ])('"$press" holds both buttons while it runs, then toasts and reads the status again', async ({ press, cmd, busy, success, failure }) => {
    const base = mock().calls('tool_status');
    render(<SettingsSheet section="video" />);
    await waitFor(() => expect(mock().calls('tool_status') - base).toBe(1));
    const release = mock().hold(cmd);
    mock().answer(cmd, cmd === 'ensure_tools' ? READY : { status: 'notManaged', source: 'system', path: '/usr/bin/yt-dlp' });
    fireEvent.click(button(press));
    await waitFor(() => expect(button(busy).hasAttribute('disabled')).toBe(true));
    const other = press === 'Install / repair tools' ? 'Update yt-dlp now' : 'Install / repair tools';
    expect(button(other).hasAttribute('disabled')).toBe(true);
    mock().answer('tool_status', READY);
    await act(async () => release());
    await waitFor(() => expect(toasts()).toEqual([['success', success, '']]));
    await waitFor(() => expect(screen.getByText('7.1 · managed · /data/tools/ffmpeg')).toBeTruthy());
    expect(button(press).hasAttribute('disabled')).toBe(false);
    expect(screen.getAllByText('Managed')).toHaveLength(3);

    toastStore.setState({ toasts: [] });
    mock().fail(cmd, 'yt-dlp: HTTP status 404 for https://host/x');
    fireEvent.click(button(press));
    await waitFor(() => expect(toasts()).toEqual([['error', failure, 'yt-dlp: HTTP status 404 for https://host/x']]));
    expect(button(press).hasAttribute('disabled')).toBe(false);
    expect(mock().calls('tool_status') - base).toBe(2); // once shown, once after the success
  });
});
