// The window's view until it is built: a plain frame with the route's name.

import { PlaceholderFrame } from '../shell/PlaceholderFrame';
import type { ViewProps } from '../shell/views';

export default function AddUrlWindow({ route }: ViewProps) {
  return <PlaceholderFrame name={route.name} />;
}
