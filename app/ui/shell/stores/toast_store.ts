// The toast stack of a window: the newest four stay, each leaves after its time (8000 ms for an
// error, 4500 ms otherwise unless given), an action runs and dismisses.

import { createStore, useStore } from 'zustand';
import { errorText } from '../bridge/reply';
import { after } from '../clock';

export type ToastKind = 'info' | 'success' | 'warning' | 'error';

export interface Toast {
  id: number;
  kind: ToastKind;
  title: string;
  body?: string;
  action?: { label: string; run: () => void };
}

export type ToastOptions = { kind?: ToastKind; body?: string; action?: Toast['action']; ms?: number };

const keep = 4;

type ToastState = { toasts: Toast[] };

export const toastStore = createStore<ToastState>(() => ({ toasts: [] }));

let nextId = 1;
const timers = new Map<number, () => void>();

export function dismissToast(id: number): void {
  timers.get(id)?.();
  timers.delete(id);
  toastStore.setState((s) => ({ toasts: s.toasts.filter((t) => t.id !== id) }));
}

// Shows a toast; its id.
export function toast(title: string, options: ToastOptions = {}): number {
  const kind = options.kind ?? 'info';
  const id = nextId++;
  const shown: Toast = { id, kind, title };
  if (options.body !== undefined) shown.body = options.body;
  if (options.action) shown.action = options.action;
  const toasts = [...toastStore.getState().toasts, shown];
  for (const dropped of toasts.slice(0, Math.max(0, toasts.length - keep))) {
    timers.get(dropped.id)?.();
    timers.delete(dropped.id);
  }
  toastStore.setState({ toasts: toasts.slice(-keep) });
  timers.set(id, after(options.ms ?? (kind === 'error' ? 8000 : 4500), () => dismissToast(id)));
  return id;
}

// Runs a toast's action and dismisses it.
export function runToastAction(id: number): void {
  const shown = toastStore.getState().toasts.find((t) => t.id === id);
  dismissToast(id);
  shown?.action?.run();
}

// The command's value, or nothing after an error toast with the title and the error's text.
export async function toastOnError<T>(pending: Promise<T>, title = 'Something went wrong'): Promise<T | undefined> {
  try {
    return await pending;
  } catch (error) {
    toast(title, { kind: 'error', body: errorText(error) });
    return undefined;
  }
}

export const useToasts = (): Toast[] => useStore(toastStore, (s) => s.toasts);
