import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { UpdateInfo } from '../../shell/records/generated';
import { itemStore } from '../../shell/stores/item_store';
import { toastStore, runToastAction } from '../../shell/stores/toast_store';
import { historyRows } from './history_rows';
import { UpdateBanner } from './UpdateBanner';
import {
  checkForUpdate, installUpdate, LATER_KEY, postponeUpdate, resetUpdates, restoreLater, updateStore, type UpdateDeps,
} from './update_store';

const flush = async () => {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
};
const offer = (version: string, extra: Partial<UpdateInfo> = {}): UpdateInfo => ({
  version, current: '1.0.9', notes: null, canInstall: true, channel: 'stable', build: null, date: null, downgrade: false, ...extra,
});

// A back end and a local storage the test holds; `run` is the application's run id.
function fakeBackend() {
  const stored = new Map<string, string>();
  const back = {
    run: 1,
    answer: offer('1.2.0') as UpdateInfo | null,
    install: vi.fn(async (_version: string | null): Promise<unknown> => null),
    progress: null as ((payload: unknown) => void) | null,
    stored,
  };
  const deps: UpdateDeps = {
    checkUpdate: vi.fn(async () => back.answer),
    installUpdate: (version) => back.install(version),
    appRunId: async () => back.run,
    onProgress: async (handler) => {
      back.progress = handler;
      return () => void (back.progress = null);
    },
    storage: () => ({
      getItem: (k: string) => stored.get(k) ?? null,
      setItem: (k: string, v: string) => void stored.set(k, v),
      removeItem: (k: string) => void stored.delete(k),
    }),
  };
  return { back, deps };
}

const settings = (checkUpdates: boolean) =>
  itemStore.setState({ settings: { general: { checkUpdates } } as never, items: {} });
const toastTitles = () => toastStore.getState().toasts.map((t) => t.title);

beforeEach(() => {
  vi.useFakeTimers();
  toastStore.setState({ toasts: [] });
});
afterEach(() => {
  cleanup();
  resetUpdates();
  vi.useRealTimers();
});

describe('the automatic checks', () => {
  test('off: none at start, on the hour or on focus; "Check now" still works', async () => {
    const { deps } = fakeBackend();
    resetUpdates(deps);
    settings(false);
    render(<UpdateBanner />);
    await act(async () => {
      vi.advanceTimersByTime(3_600_000 + 5000);
      vi.setSystemTime(Date.now() + 3_600_000);
      window.dispatchEvent(new Event('focus'));
      await flush();
    });
    expect(deps.checkUpdate).not.toHaveBeenCalled();
    await act(async () => checkForUpdate(true));
    expect(deps.checkUpdate).toHaveBeenCalledTimes(1);
    expect(screen.getByText('Vandu 1.2.0 is ready.')).toBeTruthy();
  });

  test('on: at 5000 ms, then hourly, and on focus once 30 minutes passed', async () => {
    const { deps } = fakeBackend();
    resetUpdates(deps);
    settings(true);
    render(<UpdateBanner />);
    await act(async () => void vi.advanceTimersByTime(4999));
    expect(deps.checkUpdate).toHaveBeenCalledTimes(0);
    await act(async () => void vi.advanceTimersByTime(1));
    expect(deps.checkUpdate).toHaveBeenCalledTimes(1);
    await act(async () => {
      window.dispatchEvent(new Event('focus'));  // 0 min after the check
      await flush();
    });
    expect(deps.checkUpdate).toHaveBeenCalledTimes(1);
    await act(async () => void vi.advanceTimersByTime(1_800_000));
    await act(async () => {
      window.dispatchEvent(new Event('focus'));
      await flush();
    });
    expect(deps.checkUpdate).toHaveBeenCalledTimes(2);
    await act(async () => void vi.advanceTimersByTime(1_800_000));  // the hour since the first
    expect(deps.checkUpdate).toHaveBeenCalledTimes(3);
  });
});

describe('"Remind me later"', () => {
  test('hides 1.2.0 through checks and reloads until the run changes or "Check now"', async () => {
    const { back, deps } = fakeBackend();
    resetUpdates(deps);
    await checkForUpdate(false);
    postponeUpdate('1.2.0');
    await flush();
    expect(JSON.parse(back.stored.get(LATER_KEY) ?? 'null')).toEqual({ run: 1, version: '1.2.0' });
    await checkForUpdate(false);
    expect(updateStore.getState().later).toBe('1.2.0');

    // A reload of the page in the same run.
    const again = fakeBackend();
    again.back.stored.set(LATER_KEY, back.stored.get(LATER_KEY)!);
    resetUpdates(again.deps);
    await restoreLater();
    expect(updateStore.getState().later).toBe('1.2.0');

    // The application restarted: another run id.
    resetUpdates(again.deps);
    again.back.run = 2;
    await restoreLater();
    expect(updateStore.getState().later).toBeNull();

    // "Check now" ends it.
    again.back.run = 1;
    await restoreLater();
    expect(updateStore.getState().later).toBe('1.2.0');
    await checkForUpdate(true);
    expect(updateStore.getState().later).toBeNull();
    expect(again.back.stored.has(LATER_KEY)).toBe(false);
  });
});

describe('the install', () => {
  test('[0, 0] shows 0 % downloading, [5, 5] installing', async () => {
    const { back, deps } = fakeBackend();
    let finish: () => void = () => {};
    back.install.mockImplementation(() => new Promise((resolve) => { finish = () => resolve(null); }));
    resetUpdates(deps);
    settings(false);
    await checkForUpdate(false);
    render(<UpdateBanner />);
    let done: Promise<void> = Promise.resolve();
    await act(async () => {
      done = installUpdate();
      await flush();
    });
    await act(async () => back.progress?.([0, 0]));
    expect(screen.getByText('Downloading Vandu 1.2.0… 0%')).toBeTruthy();
    expect(updateStore.getState().phase).toBe('downloading');
    await act(async () => back.progress?.([5, 5]));
    expect(screen.getByText('Installing Vandu 1.2.0…')).toBeTruthy();
    await act(async () => {
      finish();
      await done;
    });
    expect(back.install).toHaveBeenCalledWith(null);
    expect(back.progress).toBeNull();
  });

  test('"ACTIVE_DOWNLOADS:2" offers "Install when done", which installs within 3 s of the last active end', async () => {
    const { back, deps } = fakeBackend();
    back.install.mockRejectedValueOnce(new Error('ACTIVE_DOWNLOADS:2'));
    resetUpdates(deps);
    const item = (status: string) => ({ status, trashed: false }) as never;
    itemStore.setState({ items: { a: item('downloading'), b: item('connecting'), c: item('queued') } });
    await installUpdate('1.2.0');
    expect(updateStore.getState().phase).toBe('idle');
    expect(toastTitles()).toEqual(['2 downloads are running']);
    runToastAction(toastStore.getState().toasts[0]!.id);
    expect(updateStore.getState().waiting).toBe(true);
    vi.advanceTimersByTime(9000);
    expect(back.install).toHaveBeenCalledTimes(1);
    // The last active download ends; the queued one does not hold the install back.
    itemStore.setState({ items: { a: item('completed'), b: item('paused'), c: item('queued') } });
    vi.advanceTimersByTime(3000);
    await flush();
    expect(updateStore.getState().waiting).toBe(false);
    expect(back.install).toHaveBeenCalledTimes(2);
    expect(back.install).toHaveBeenLastCalledWith('1.2.0');
  });

  test('another failure shows its text under "The update couldn\'t be installed"', async () => {
    const { back, deps } = fakeBackend();
    back.install.mockRejectedValueOnce(new Error('Update downloads must use HTTPS.'));
    resetUpdates(deps);
    await installUpdate();
    expect(toastStore.getState().toasts.map((t) => [t.title, t.body])).toEqual([
      ["The update couldn't be installed", 'Update downloads must use HTTPS.'],
    ]);
    expect(updateStore.getState().phase).toBe('idle');
  });
});

describe('the history rows', () => {
  test.each([
    [{ version: '1.1.0', from: '1.0.9', channel: 'stable', outcome: 'installed', at: '0' }, '1.1.0 ← 1.0.9 · stable', 'Installed · —', 'ok'],
    [{ version: '1.1.0', channel: 'stable', outcome: 'rejected', at: 'soon', detail: 'bad' }, '1.1.0 · stable', 'Rejected · —', 'bad'],
    [{ version: '1.1.0', channel: null, outcome: 'installing' }, '1.1.0', 'Installing · —', 'plain'],
  ])('%o', (entry, title, right, tone) => {
    const [row] = historyRows([entry as never], Date.now());
    expect(row).toMatchObject({ title, right, tone });
  });

  test('the newest 12, newest first', () => {
    const history = Array.from({ length: 20 }, (_, i) => ({ version: `1.0.${i}`, outcome: 'failed' }));
    const rows = historyRows(history, Date.now());
    expect(rows).toHaveLength(12);
    expect(rows[0]!.title).toBe('1.0.19');
    expect(rows[11]!.title).toBe('1.0.8');
  });
});
