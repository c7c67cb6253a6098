// The page's update store: the last offer (`info`), the version postponed (`later`), the install's
// phase and progress, and whether it waits for the downloads to end. The checks, the install, the
// postponement and the deferral, over the back end's update commands; timers run on the page
// clock (shell/clock.ts).

import { createStore, useStore } from 'zustand';
import * as commands from '../../shell/bridge/commands';
import { onAppEvent } from '../../shell/bridge/client';
import { errorText } from '../../shell/bridge/reply';
import { after, now } from '../../shell/clock';
import type { UpdateInfo } from '../../shell/records/generated';
import { itemStore } from '../../shell/stores/item_store';
import { toast } from '../../shell/stores/toast_store';
import { isActive } from '../../texts/items/status';
import { t } from '../../texts';

export type UpdatePhase = 'idle' | 'downloading' | 'installing';

export type UpdateState = {
  info: UpdateInfo | null;
  later: string | null;
  phase: UpdatePhase;
  progress: number;
  waiting: boolean;
};

export const FIRST_CHECK_MS = 5000;
export const CHECK_EVERY_MS = 3_600_000;
export const CHECK_ON_RETURN_MS = 1_800_000;
export const DEFER_POLL_MS = 3000;
export const LATER_KEY = 'nuvex.updateLater';

export const updateStore = createStore<UpdateState>(() => ({
  info: null, later: null, phase: 'idle', progress: 0, waiting: false,
}));
export const useUpdateStore = <T>(pick: (s: UpdateState) => T): T => useStore(updateStore, pick);

// What the store reaches outside the page: the back end and the page's local storage.
export interface UpdateDeps {
  checkUpdate(): Promise<UpdateInfo | null>;
  installUpdate(version: string | null): Promise<unknown>;
  appRunId(): Promise<number>;
  onProgress(handler: (progress: unknown) => void): Promise<() => void>;
  storage(): Pick<Storage, 'getItem' | 'setItem' | 'removeItem'> | null;
}

const pageDeps: UpdateDeps = {
  checkUpdate: () => commands.checkUpdate(),
  installUpdate: (version) => commands.installUpdate(version),
  appRunId: () => commands.appRunId(),
  onProgress: (handler) => onAppEvent('update-progress', handler),
  storage: () => {
    try {
      return globalThis.localStorage ?? null;
    } catch {
      return null;
    }
  },
};

let deps: UpdateDeps = pageDeps;
// The time of the last check: the page's start until a check runs.
let lastCheck = now();
let cancelDeferral: (() => void) | null = null;

// Tests: other dependencies (null restores the page's), a fresh store and last check time.
export function resetUpdates(next: UpdateDeps | null = null): void {
  deps = next ?? pageDeps;
  cancelDeferral?.();
  cancelDeferral = null;
  lastCheck = now();
  updateStore.setState({ info: null, later: null, phase: 'idle', progress: 0, waiting: false });
}

export const lastCheckTime = (): number => lastCheck;

function forgetLater(): void {
  try {
    deps.storage()?.removeItem(LATER_KEY);
  } catch {
    // a storage that refuses: the postponement ends with the run anyway
  }
}

export async function checkForUpdate(manual: boolean): Promise<void> {
  lastCheck = now();
  let info: UpdateInfo | null;
  try {
    info = await deps.checkUpdate();
  } catch (error) {
    if (manual) toast(t("Couldn't check for updates"), { kind: 'error', body: errorText(error) });
    return;
  }
  updateStore.setState(manual ? { info, later: null } : { info });
  if (manual) {
    forgetLater();
    if (!info) toast(t('Vandu is up to date'), { kind: 'success', ms: 2500 });
  }
}

// The count of "ACTIVE_DOWNLOADS:<count>" in an error text, or null.
export function activeDownloads(text: string): number | null {
  const found = /ACTIVE_DOWNLOADS:(\d+)/.exec(text);
  return found ? Number(found[1]) : null;
}

// [done, total] of an "update-progress" event as the banner shows it.
export function progressOf(payload: unknown): { progress: number; phase: UpdatePhase } | null {
  if (!Array.isArray(payload) || payload.length !== 2) return null;
  const done = typeof payload[0] === 'number' ? payload[0] : 0;
  const total = typeof payload[1] === 'number' ? payload[1] : 0;
  return {
    progress: total > 0 ? Math.min(1, done / total) : 0,
    phase: total > 0 && done >= total ? 'installing' : 'downloading',
  };
}

export async function installUpdate(version?: string): Promise<void> {
  updateStore.setState({ phase: 'downloading', progress: 0 });
  let stop: (() => void) | null = null;
  try {
    stop = await deps.onProgress((payload) => {
      const seen = progressOf(payload);
      if (seen) updateStore.setState(seen);
    });
    await deps.installUpdate(version ?? null);
    // The back end started the installer; the program restarts by itself.
  } catch (error) {
    const text = errorText(error);
    const count = activeDownloads(text);
    updateStore.setState({ phase: 'idle' });
    if (count !== null) {
      toast(t('{count} downloads are running', { count }), {
        body: t('Vandu installs the update when they finish. Pause them to install now.'),
        action: { label: t('Install when done'), run: () => installWhenIdle(version) },
      });
    } else {
      toast(t("The update couldn't be installed"), { kind: 'error', body: text });
    }
  } finally {
    stop?.();
  }
}

export function postponeUpdate(version: string): void {
  updateStore.setState({ later: version });
  void deps.appRunId().then((run) => {
    try {
      deps.storage()?.setItem(LATER_KEY, JSON.stringify({ run, version }));
    } catch {
      // not kept: the banner comes back after a reload
    }
  }, () => {});
}

// Whether an item outside the trash is connecting, downloading, retrying or processing.
export function downloadsActive(): boolean {
  return Object.values(itemStore.getState().items).some((item) => !item.trashed && isActive(item.status));
}

export function installWhenIdle(version?: string): void {
  cancelDeferral?.();
  updateStore.setState({ waiting: true });
  const look = () => {
    if (downloadsActive()) {
      cancelDeferral = after(DEFER_POLL_MS, look);
      return;
    }
    cancelDeferral = null;
    updateStore.setState({ waiting: false });
    void installUpdate(version);
  };
  cancelDeferral = after(DEFER_POLL_MS, look);
}

// At the page's start: a postponement of this run of the application comes back.
export async function restoreLater(): Promise<void> {
  let stored: { run?: unknown; version?: unknown } | null = null;
  try {
    const text = deps.storage()?.getItem(LATER_KEY);
    stored = text ? JSON.parse(text) : null;
  } catch {
    return;
  }
  if (!stored || typeof stored.version !== 'string') return;
  const version = stored.version;
  const run = await deps.appRunId().catch(() => null);
  if (run === null || stored.run !== run || updateStore.getState().later !== null) return;
  updateStore.setState({ later: version });
}

// The automatic checks: one after 5 s, then hourly, and on the page's return (focus or shown)
// when 30 minutes passed since the last; the returned function stops them.
export function startUpdateChecks(onReturn: (run: () => void) => () => void): () => void {
  let cancel = after(FIRST_CHECK_MS, function tick() {
    void checkForUpdate(false);
    cancel = after(CHECK_EVERY_MS, tick);
  });
  const stopReturn = onReturn(() => {
    if (now() - lastCheck >= CHECK_ON_RETURN_MS) void checkForUpdate(false);
  });
  return () => {
    cancel();
    stopReturn();
  };
}

// The page's return: its window's focus, and the page becoming visible.
export function onPageReturn(run: () => void): () => void {
  const visible = () => {
    if (document.visibilityState === 'visible') run();
  };
  window.addEventListener('focus', run);
  document.addEventListener('visibilitychange', visible);
  return () => {
    window.removeEventListener('focus', run);
    document.removeEventListener('visibilitychange', visible);
  };
}
