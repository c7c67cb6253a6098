// A name, address, path or message from a server or a user shown on its own: in a `<bdi>`, its
// own isolates balanced, so that no override, mark or isolate inside it reorders what follows.

import { balancedIsolates } from '../texts';

export function IsolatedText({ text }: { text: string }) {
  return <bdi>{balancedIsolates(text)}</bdi>;
}
