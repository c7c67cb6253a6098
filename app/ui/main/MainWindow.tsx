// The main window's view until its layout is built: a plain frame with the route's name, and the
// toasts about core events; it tells the back end the pages' language.

import { useEffect } from 'react';
import { PlaceholderFrame } from '../shell/PlaceholderFrame';
import type { ViewProps } from '../shell/views';
import { subscribeCoreToasts } from './core_toasts';
import { useSendUiLanguage } from './ui_language';

export default function MainWindow({ route }: ViewProps) {
  useEffect(subscribeCoreToasts, []);
  useSendUiLanguage();
  return <PlaceholderFrame name={route.name} />;
}
