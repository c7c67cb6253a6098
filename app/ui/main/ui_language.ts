// The main window tells the back end the pages' language for its own texts (tray, notifications)
// whenever the chosen language changes; a failure is ignored.

import { useEffect } from 'react';
import { setUiLanguage } from '../shell/bridge/commands';
import { useLanguage } from '../shell/language';

export function useSendUiLanguage(): void {
  const language = useLanguage();
  useEffect(() => {
    setUiLanguage(language).catch(() => {});
  }, [language]);
}
