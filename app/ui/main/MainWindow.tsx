// The main window's view until its layout is built: a plain frame with the route's name, and the
// toasts about core events.

import { useEffect } from 'react';
import { PlaceholderFrame } from '../shell/PlaceholderFrame';
import type { ViewProps } from '../shell/views';
import { subscribeCoreToasts } from './core_toasts';

export default function MainWindow({ route }: ViewProps) {
  useEffect(subscribeCoreToasts, []);
  return <PlaceholderFrame name={route.name} />;
}
