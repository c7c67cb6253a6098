// Commands and events inside a program window: the host's message handler and bridge object.

import { decodeText, errorText } from './reply';
import type { BridgeObject, MessageHandler, Transport } from './transport';

export function webkitTransport(handler: MessageHandler, bridge: BridgeObject): Transport {
  return {
    async call(cmd, args) {
      let reply: unknown;
      try {
        reply = await handler.postMessage({ cmd, args });
      } catch (error) {
        throw errorText(error);
      }
      return decodeText(reply);
    },
    listen: (event, handler) => bridge.listen(event, handler),
  };
}
