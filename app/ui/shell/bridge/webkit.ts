// Commands and events inside a program window: the host's message handler and bridge object.

import { decodeText, errorText } from './reply';
import type { BridgeObject, Transport } from './transport';

// The bridge object's `call` posts to the host's message handler.
export function webkitTransport(bridge: Required<BridgeObject>): Transport {
  return {
    async call(cmd, args) {
      let reply: unknown;
      try {
        reply = await bridge.call({ cmd, args });
      } catch (error) {
        throw errorText(error);
      }
      return decodeText(reply);
    },
    listen: (event, handler) => bridge.listen(event, handler),
  };
}
