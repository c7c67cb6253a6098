// An in-memory back end for pages outside the program and for tests: the item, queue, category,
// settings and capture commands with the events the real back end sends after them, and live
// progress.

import type { Bootstrap, CoreEvent } from '../../records/generated';
import { dialogCommands, windowCommands, windowResizedEvent } from '../host_commands';
import { Listeners } from '../listeners';
import { errorText } from '../reply';
import type { Transport } from '../transport';
import { type Args, type CommandTable, itemCommands } from './item_commands';
import { listCommands } from './list_commands';
import { statusCommands } from './status_commands';
import { type AddScript, captureCommands } from './capture_commands';
import { type BatchScript, batchCommands } from './batch_commands';
import { grabberCommands } from './grabber_commands';
import { mediaCommands } from './media_commands';
import { type RelayScript, relayCommands } from './relay_commands';
import { type VideoScript, videoCommands } from './video_commands';
import { fixtureBootstrap } from './fixtures';
import { activeStatuses } from '../../records/active';
import { MockState } from './state';
import { type WindowScript, windowCommandTable } from './window_commands';
import { tick, tickMs } from './ticker';

// What tests may do to the mock.
export interface MockHook {
  // Sends a `core` event (or another named event) to the page.
  emit(event: CoreEvent | unknown, name?: string): void;
  // Sends one as the program's bridge object does: as JSON text, which the page parses.
  emitText(text: string, name?: string): void;
  // Makes every later call of the command fail with the text; null ends that.
  fail(cmd: string, text: string | null): void;
  // Makes every later call of the command answer the value (a picker's path); undefined ends that.
  answer(cmd: string, value: unknown): void;
  // Holds the answers of the command's calls from now on until the returned release runs.
  hold(cmd: string): () => void;
  // Releases the command's held calls (as the release `hold` returned does); none held: nothing.
  release(cmd: string): void;
  // How many times the command was called (held and failed calls count).
  calls(cmd: string): number;
  // Ends live progress for good (a test's clean-up).
  stop(): void;
  // Every call in order.
  readonly log: ReadonlyArray<{ cmd: string; args: unknown }>;
}

export class MockBackend implements Transport {
  readonly hook: MockHook;
  private readonly events = new Listeners();
  private readonly state: MockState;
  private readonly commands: CommandTable;
  private readonly failures = new Map<string, string>();
  private readonly answers = new Map<string, unknown>();
  private readonly holds = new Map<string, Promise<void>>();
  private readonly releases = new Map<string, () => void>();
  private readonly log: { cmd: string; args: unknown }[] = [];
  private ticker: ReturnType<typeof setInterval> | undefined;
  private stopped = false;

  constructor(start: Bootstrap = fixtureBootstrap(), script: AddScript & WindowScript & BatchScript & VideoScript & RelayScript = {}) {
    this.state = new MockState(structuredClone(start), this.events);
    this.commands = {
      ...itemCommands(this.state), ...listCommands(this.state), ...statusCommands(this.state), ...captureCommands(this.state, script),
      ...batchCommands(this.state, script), ...grabberCommands(this.state), ...videoCommands(this.state, script), ...mediaCommands(this.state),
      ...relayCommands(this.state, script),
      ...hostCommandTable(this.events), ...windowCommandTable(script),
    };
    const self = this;
    this.hook = {
      emit: (event, name = 'core') => this.events.emit(name, structuredClone(event)),
      emitText: (text, name = 'core') => this.events.emitText(name, text),
      fail: (cmd, text) => (text === null ? this.failures.delete(cmd) : this.failures.set(cmd, text)),
      answer: (cmd, value) => (value === undefined ? this.answers.delete(cmd) : this.answers.set(cmd, structuredClone(value))),
      hold: (cmd) => {
        let resolve!: () => void;
        this.holds.set(cmd, new Promise<void>((done) => (resolve = done)));
        const release = () => {
          this.holds.delete(cmd);
          this.releases.delete(cmd);
          resolve();
        };
        this.releases.set(cmd, release);
        return release;
      },
      release: (cmd) => this.releases.get(cmd)?.(),
      stop: () => {
        this.stopped = true;
        clearInterval(this.ticker);
      },
      calls: (cmd) => this.log.filter((call) => call.cmd === cmd).length,
      get log() {
        return self.log;
      },
    };
  }

  async call(cmd: string, args: object): Promise<unknown> {
    this.log.push({ cmd, args: structuredClone(args) });
    const held = this.holds.get(cmd);
    if (held) await held;
    else await Promise.resolve();
    const failure = this.failures.get(cmd);
    if (failure !== undefined) throw failure;
    if (this.answers.has(cmd)) return structuredClone(this.answers.get(cmd));
    const run = this.commands[cmd];
    if (!run) throw `Command ${cmd} not found`;
    let result: unknown;
    try {
      result = run((args ?? {}) as Args);
    } catch (error) {
      throw errorText(error);
    }
    this.keepTicking();
    return result === undefined ? null : structuredClone(result);
  }

  listen(event: string, handler: (payload: unknown) => void): () => void {
    this.keepTicking();
    return this.events.listen(event, handler);
  }

  // The progress ticker runs while an item is active.
  private keepTicking(): void {
    if (this.ticker !== undefined || this.stopped) return;
    if (![...this.state.items.values()].some((i) => activeStatuses.has(i.status))) return;
    this.ticker = setInterval(() => {
      tick(this.state);
      if (![...this.state.items.values()].some((i) => activeStatuses.has(i.status))) {
        clearInterval(this.ticker);
        this.ticker = undefined;
      }
    }, tickMs);
  }
}

// The host's own calls outside the program: the window keeps a maximized flag (a toggle sends the
// resize notice), a size of 900 × 600 at scale 1, and every picker and message box is cancelled.
function hostCommandTable(events: Listeners): CommandTable {
  let maximized = false;
  let visible = false;
  const table: CommandTable = Object.fromEntries(
    [...Object.values(windowCommands), ...Object.values(dialogCommands)].map((cmd) => [cmd, () => null]),
  );
  return {
    ...table,
    [windowCommands.show]: () => ((visible = true), null),
    [windowCommands.hide]: () => ((visible = false), null),
    [windowCommands.isVisible]: () => visible,
    [windowCommands.isMaximized]: () => maximized,
    [windowCommands.toggleMaximize]: () => {
      maximized = !maximized;
      queueMicrotask(() => events.emit(windowResizedEvent, null));
      return null;
    },
    [windowCommands.outerSize]: () => ({ width: 900, height: 600 }),
    [windowCommands.innerSize]: () => ({ width: 900, height: 600 }),
    [windowCommands.scaleFactor]: () => 1,
    [dialogCommands.ask]: () => false,
  };
}
