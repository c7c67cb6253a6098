// One long-lived connection to the native host: requests numbered, replies matched by their id.
// A lost connection fails every request still waiting; the next request connects again.

import { ext } from './api';
import { NATIVE_HOST_NAME, type Reply, type Request } from './protocol';

type Waiting = { resolve: (reply: Reply) => void; reject: (error: Error) => void; timer: ReturnType<typeof setTimeout> };

export class NativePort {
  private port: chrome.runtime.Port | null = null;
  private next = 0;
  private readonly waiting = new Map<number, Waiting>();

  // The reply, or a failure when the host cannot be started, the connection drops or no reply
  // comes within `limitMs`.
  send(request: Request, limitMs = 25_000): Promise<Reply> {
    const port = this.connect();
    const id = ++this.next;
    return new Promise<Reply>((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiting.delete(id);
        reject(new Error('no reply from the native host in time'));
      }, limitMs);
      this.waiting.set(id, { resolve, reject, timer });
      try {
        port.postMessage({ ...request, id });
      } catch (error) {
        clearTimeout(timer);
        this.waiting.delete(id);
        reject(error instanceof Error ? error : new Error(String(error)));
      }
    });
  }

  private connect(): chrome.runtime.Port {
    if (this.port) return this.port;
    const port = ext.runtime.connectNative(NATIVE_HOST_NAME);
    port.onMessage.addListener((message: unknown) => this.take(message));
    port.onDisconnect.addListener(() => {
      const why = ext.runtime.lastError?.message ?? 'the native host closed the connection';
      if (this.port === port) this.port = null;
      for (const [id, w] of this.waiting) {
        clearTimeout(w.timer);
        w.reject(new Error(why));
        this.waiting.delete(id);
      }
    });
    this.port = port;
    return port;
  }

  private take(message: unknown) {
    if (!message || typeof message !== 'object') return;
    const { id, ...reply } = message as { id?: unknown } & Reply;
    if (typeof id !== 'number') return;
    const w = this.waiting.get(id);
    if (!w) return;
    clearTimeout(w.timer);
    this.waiting.delete(id);
    w.resolve(reply);
  }
}
