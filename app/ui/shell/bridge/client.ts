// The one way the pages reach the back end: `invoke` a command, follow its events. Inside a
// program window it uses the host's message handler; a page opened by a test with
// ?bridge=ws&label=L&token=T uses the test bridge's socket; a page with neither talks to the
// in-page mock back end, loaded only then.

import type { CommandName, Commands, CoreEvent } from '../records/generated';
import type { Handler } from './listeners';
import { socketParams, socketTransport } from './socket';
import type { BridgeObject, Transport } from './transport';
import { webkitTransport } from './webkit';

// A window the program built: its handler and bridge object, and no test bridge asked for.
const programWindow = (): boolean =>
  socketParams(window.location.search) === null &&
  window.webkit?.messageHandlers?.vandu !== undefined &&
  typeof window.__VANDU__?.call === 'function';

// True inside a program window or on the test bridge.
export const inApp: boolean = programWindow() || socketParams(window.location.search) !== null;

let transport: Promise<Transport> | undefined;

// Outside a program window (the test bridge, the mock) the page hands tests a few of its parts,
// by name on the window (`__vanduInvoke`, `__vanduItemStore`); inside one it hands out nothing.
export function exposeForTests(name: `__vandu${string}`, value: unknown): void {
  if (!programWindow()) (window as unknown as Record<string, unknown>)[name] = value;
}

async function chooseTransport(): Promise<Transport> {
  if (programWindow()) return webkitTransport(window.__VANDU__ as Required<BridgeObject>);
  exposeForTests('__vanduInvoke', invoke);
  const params = socketParams(window.location.search);
  if (params) return socketTransport(params, window.location.host);
  const { mockTransport } = await import('./mock/mock_transport');
  return mockTransport();
}

// Made once, on first use, and kept.
function current(): Promise<Transport> {
  transport ??= chooseTransport();
  return transport;
}

// Sends the command with its argument object (no time-out, no retry); rejects with the error's
// text.
export async function invoke<T = unknown>(cmd: string, args: object = {}): Promise<T> {
  return (await current()).call(cmd, args) as Promise<T>;
}

// The argument object of a command of the command table.
export type Args<K extends CommandName> = Commands[K]['args'];

// A command of the command table with its arguments and result as the records say.
export function call<K extends CommandName>(cmd: K, ...args: Commands[K]['args'] extends Record<string, never> ? [] : [Commands[K]['args']]): Promise<Commands[K]['result']> {
  return invoke<Commands[K]['result']>(cmd, args[0] ?? {});
}

// Subscribes to any other named back-end event; resolves with the unsubscribe function.
export async function onAppEvent<T = unknown>(event: string, handler: (payload: T) => void): Promise<() => void> {
  return (await current()).listen(event, handler as Handler);
}

// Subscribes to the event "core", whose payload is one `CoreEvent`.
export function onCoreEvent(handler: (event: CoreEvent) => void): Promise<() => void> {
  return onAppEvent<CoreEvent>('core', handler);
}
