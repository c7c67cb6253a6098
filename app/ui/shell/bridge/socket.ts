// Commands and events over the test bridge's WebSocket, for a page opened by a test with
// ?bridge=ws&label=L&token=T. The page then has no host script, so this installs the bridge object
// itself and feeds it the event frames.

import { Listeners } from './listeners';
import { decodeValue, errorText } from './reply';
import type { Transport } from './transport';

type Pending = { resolve: (value: unknown) => void; reject: (error: string) => void };

type Frame = { id?: number | null; ok?: boolean; value?: unknown; error?: string; event?: string; payload?: unknown };

export type SocketParams = { label: string; token: string };

// The test bridge's parameters of a page address, or null when it asks for no bridge.
export function socketParams(search: string): SocketParams | null {
  const query = new URLSearchParams(search);
  if (query.get('bridge') !== 'ws') return null;
  return { label: query.get('label') ?? '', token: query.get('token') ?? '' };
}

export function socketTransport(params: SocketParams, host: string): Transport {
  const listeners = new Listeners();
  window.__VANDU__ = {
    label: params.label,
    listen: (event, handler) => listeners.listen(event, handler),
    __emit: (name, payloadText) => listeners.emitText(name, payloadText),
  };
  const address = `ws://${host}/bridge?label=${encodeURIComponent(params.label)}&token=${encodeURIComponent(params.token)}`;
  const socket = new WebSocket(address);
  const pending = new Map<number, Pending>();
  const queued: string[] = [];
  let nextId = 1;
  let closed: string | null = null;

  socket.addEventListener('open', () => {
    for (const frame of queued.splice(0)) socket.send(frame);
  });
  socket.addEventListener('message', (message) => {
    let frame: Frame;
    try {
      frame = JSON.parse(String(message.data)) as Frame;
    } catch {
      console.error('test bridge: a frame that is no JSON');
      return;
    }
    if (typeof frame.event === 'string') {
      listeners.emit(frame.event, frame.payload ?? null);
      return;
    }
    const call = typeof frame.id === 'number' ? pending.get(frame.id) : undefined;
    if (!call) {
      console.error('test bridge: a reply to no call', frame.error ?? '');
      return;
    }
    pending.delete(frame.id as number);
    if (frame.ok) call.resolve(decodeValue(frame.value ?? null));
    else call.reject(errorText(frame.error ?? 'the call failed'));
  });
  socket.addEventListener('close', () => {
    closed = 'the test bridge closed';
    for (const call of pending.values()) call.reject(closed);
    pending.clear();
  });

  return {
    call(cmd, args) {
      if (closed) return Promise.reject(closed);
      const id = nextId++;
      const frame = JSON.stringify({ id, cmd, args });
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        if (socket.readyState === WebSocket.OPEN) socket.send(frame);
        else queued.push(frame);
      });
    },
    listen: (event, handler) => listeners.listen(event, handler),
  };
}
