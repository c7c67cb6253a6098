// The graphics state of this page: the preferences, the last system profile, the adapter, the
// load, and the level in force, which it writes to the root element. `startGraphics` fills it:
// the stored preferences at once, the adapter when the page is idle, the other windows' changes
// through the storage event, and `system_profile` polled while the page is visible.

import { createStore, useStore } from 'zustand';
import { exposeForTests, inApp } from '../bridge/client';
import * as commands from '../bridge/commands';
import { after } from '../clock';
import type { SystemProfile } from '../records/generated';
import { setGraphicsQuiet } from '../appearance/apply_appearance';
import { hostGpu, probeAdapter } from './adapter_probe';
import { levelInForce, LoadHysteresis, rootValues, type Gpu, type Level } from './level';
import { DEFAULT_PREFS, gfxKey, loadPrefs, overPrefs, storePrefs, type GraphicsPrefs } from './prefs';

export type GraphicsState = {
  prefs: GraphicsPrefs;
  profile: SystemProfile | null;
  gpu: Gpu;
  osReducedMotion: boolean;
  heavyLoad: boolean;
  base: Level;
  level: Level;
  reason: string | null;
  setPrefs(change: Partial<GraphicsPrefs>): void;
  reset(): void;
};

export const MAIN_POLL_MS = 8000;
export const OTHER_POLL_MS = 20000;

const browserThreads = (): number | undefined =>
  typeof navigator !== 'undefined' && navigator.hardwareConcurrency > 0 ? navigator.hardwareConcurrency : undefined;

function applyRoot(level: Level, prefs: GraphicsPrefs, gpu: Gpu): void {
  const v = rootValues(level, prefs);
  const root = document.documentElement;
  root.dataset.gfx = v.gfx;
  root.style.setProperty('--gfx-blur', v.blur);
  root.style.setProperty('--gl-k', v.glK);
  root.style.setProperty('--anim-k', v.animK);
  root.classList.toggle('gfx-still', v.still);
  // Software rendering (a software GL, or a view that does not composite) repaints and blurs the
  // window again for every frame of an animation behind the glass.
  root.classList.toggle('gfx-software', gpu.accelerated === false);
  setGraphicsQuiet(level === 'saver' || v.still);
}

export const graphicsStore = createStore<GraphicsState>()((set, get) => {
  const first = levelInForce({ prefs: DEFAULT_PREFS, profile: null, gpu: { renderer: null, accelerated: null }, heavyLoad: false });
  return {
    prefs: { ...DEFAULT_PREFS },
    profile: null,
    gpu: { renderer: null, accelerated: null },
    osReducedMotion: false,
    heavyLoad: false,
    ...first,
    setPrefs: (change) => {
      const prefs = overPrefs(get().prefs, change as Record<string, unknown>);
      storePrefs(prefs);
      set({ prefs });
      recompute();
    },
    reset: () => {
      storePrefs(DEFAULT_PREFS);
      set({ prefs: { ...DEFAULT_PREFS } });
      recompute();
    },
  };
});

// The level from the current inputs; the store changes only when the level, base or reason does,
// the root element always.
export function recompute(): void {
  const s = graphicsStore.getState();
  const result = levelInForce({ prefs: s.prefs, profile: s.profile, gpu: s.gpu, heavyLoad: s.heavyLoad, browserThreads: browserThreads() });
  if (result.level !== s.level || result.base !== s.base || result.reason !== s.reason) graphicsStore.setState(result);
  applyRoot(result.level, graphicsStore.getState().prefs, s.gpu);
}

const load = new LoadHysteresis();

// One profile taken in: the load counts, then the level follows.
export function takeProfile(profile: SystemProfile): void {
  const heavyLoad = load.sample(profile.cpuLoad);
  graphicsStore.setState({ profile, heavyLoad });
  recompute();
}

const isProfile = (value: unknown): value is SystemProfile =>
  !!value && typeof value === 'object' && 'cpuThreads' in value;

// One poll, skipped while the page is hidden; a failure leaves the last profile in force.
export async function pollProfile(): Promise<void> {
  if (document.visibilityState === 'hidden') return;
  try {
    const profile = await commands.systemProfile();
    if (isProfile(profile)) takeProfile(profile);
  } catch {
    // The last profile stays.
  }
}

const isMainWindow = (): boolean => {
  const name = document.documentElement.dataset.window;
  return !name || name === 'main';
};

// Runs `run` once the page is idle: an idle callback with a time-out where there is one, else a
// short timer (the program's web view has none).
function whenIdle(run: () => void): void {
  const idle = (window as { requestIdleCallback?: (cb: () => void, o: { timeout: number }) => number }).requestIdleCallback;
  if (typeof idle === 'function') idle(run, { timeout: 1500 });
  else after(200, run);
}

let started = false;

export function startGraphics(): void {
  if (started) return;
  started = true;
  // What the host tells of its rendering counts from the first frame, before the probe.
  graphicsStore.setState({ prefs: loadPrefs(), gpu: hostGpu() });
  recompute();

  try {
    const motion = window.matchMedia?.('(prefers-reduced-motion: reduce)');
    if (motion) {
      graphicsStore.setState({ osReducedMotion: motion.matches });
      motion.addEventListener?.('change', (e) => graphicsStore.setState({ osReducedMotion: e.matches }));
    }
  } catch {
    // An engine without the query never asks for less motion.
  }

  whenIdle(() => {
    graphicsStore.setState({ gpu: probeAdapter() });
    recompute();
  });

  window.addEventListener('storage', (e) => {
    if (e.key !== gfxKey && e.key !== null) return;
    graphicsStore.setState({ prefs: loadPrefs() });
    recompute();
  });

  void pollProfile();
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') void pollProfile();
  });
  if (inApp) {
    const every = isMainWindow() ? MAIN_POLL_MS : OTHER_POLL_MS;
    const tick = () => {
      void pollProfile();
      after(every, tick);
    };
    after(every, tick);
  }
}

// Outside the program a test drives the poll and reads the state.
exposeForTests('__vanduGraphics', { store: graphicsStore, poll: pollProfile });

export const useGraphics = <T>(selector: (s: GraphicsState) => T): T => useStore(graphicsStore, selector);
