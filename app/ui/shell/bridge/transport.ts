// What the command client needs of a way to the back end.

import type { Handler } from './listeners';

export interface Transport {
  // Sends one command; resolves with its result's JSON value, rejects with its error text.
  call(cmd: string, args: object): Promise<unknown>;
  // Adds a handler of a back-end event; the returned function removes it.
  listen(event: string, handler: Handler): () => void;
}

// The bridge object the host's start-up script installs before any page script.
export interface BridgeObject {
  label: string;
  // false when the program's view draws no backdrop filters (WebKit without compositing)
  backdrop?: boolean;
  // the display's GL renderer as the host reads it (WebKit's WebGL names none), null when unknown
  renderer?: string | null;
  listen(event: string, handler: Handler): () => void;
  __emit(name: string, payloadText: string): void;
  // In a program window: posts one call to the host's handler with the window's call key, which
  // only the host's script holds; the host refuses a call without it.
  call?(message: { cmd: string; args: object }): Promise<unknown>;
}

export interface MessageHandler {
  postMessage(message: { cmd: string; args: object }): Promise<unknown>;
}

declare global {
  interface Window {
    __VANDU__?: BridgeObject;
    webkit?: { messageHandlers?: { vandu?: MessageHandler } };
  }
}
