// The tools window's files: loading them by path (merged by path, only while still wanted),
// removing them, and the forecast that follows the files and the size after a quiet 120 ms.

import type { MediaFile, ShrinkPlan } from '../../shell/records/generated';

export const FORECAST_DELAY_MS = 120;

export interface ToolFilesDeps {
  inspect: (paths: string[]) => Promise<MediaFile[]>;
  plan: (files: MediaFile[], targetBytes: number) => Promise<ShrinkPlan[]>;
  onInspectFailed: (error: unknown) => void;
  setTimer: (ms: number, run: () => void) => () => void;
}

export interface ToolFilesState {
  files: MediaFile[];
  reading: string[];
  plans: ReadonlyMap<string, ShrinkPlan>;
}

export class ToolFiles {
  private wanted = new Set<string>();
  private state: ToolFilesState = { files: [], reading: [], plans: new Map() };
  private listeners = new Set<() => void>();
  private targetBytes = 0;
  private cancelForecast: (() => void) | null = null;
  private forecastRound = 0;

  constructor(private readonly deps: ToolFilesDeps) {}

  snapshot = (): ToolFilesState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(patch: Partial<ToolFilesState>, forecast = false): void {
    this.state = { ...this.state, ...patch };
    for (const listener of this.listeners) listener();
    if (forecast) this.scheduleForecast();
  }

  async load(paths: readonly string[], replace: boolean): Promise<void> {
    if (replace) {
      this.wanted.clear();
      this.set({ files: [] }, true);
    }
    const fresh = [...new Set(paths)].filter((p) => !this.wanted.has(p));
    if (fresh.length === 0) return;
    for (const p of fresh) this.wanted.add(p);
    this.set({ reading: [...this.state.reading, ...fresh] });
    let result: MediaFile[] | null = null;
    try {
      result = await this.deps.inspect(fresh);
    } catch (error) {
      this.deps.onInspectFailed(error);
    }
    const reading = this.state.reading.filter((p) => !fresh.includes(p));
    if (result === null) {
      for (const p of fresh) this.wanted.delete(p);
      this.set({ reading });
      return;
    }
    const kept = this.state.files.filter((f) => !fresh.includes(f.path));
    this.set({ reading, files: [...kept, ...result.filter((f) => this.wanted.has(f.path))] }, true);
  }

  remove(path: string): void {
    this.wanted.delete(path);
    this.set({ files: this.state.files.filter((f) => f.path !== path) }, true);
  }

  setTargetBytes(bytes: number): void {
    if (bytes === this.targetBytes) return;
    this.targetBytes = bytes;
    this.scheduleForecast();
  }

  private scheduleForecast(): void {
    this.cancelForecast?.();
    this.cancelForecast = this.deps.setTimer(FORECAST_DELAY_MS, () => void this.forecast());
  }

  private async forecast(): Promise<void> {
    this.cancelForecast = null;
    const round = ++this.forecastRound;
    const files = this.state.files;
    if (files.length === 0) {
      this.set({ plans: new Map() });
      return;
    }
    let plans = new Map<string, ShrinkPlan>();
    try {
      const answers = await this.deps.plan(files, this.targetBytes);
      plans = new Map(files.flatMap((f, i) => (answers[i] ? [[f.path, answers[i]] as const] : [])));
    } catch {
      // No forecast: nothing can be shrunk until the next one works.
    }
    if (round === this.forecastRound) this.set({ plans });
  }
}
