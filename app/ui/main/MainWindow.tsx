// The main window's view until its layout is built: a plain frame with the route's name.

import { PlaceholderFrame } from '../shell/PlaceholderFrame';
import type { ViewProps } from '../shell/views';

export default function MainWindow({ route }: ViewProps) {
  return <PlaceholderFrame name={route.name} />;
}
