// The window's language: `general.language` of the store's settings, resolved against the
// browser's preferred languages; choosing it also sets the plural rules and the root's `lang`
// and `dir`. Its table loads on first use; the views wait for it, so that they show no English
// before the chosen language.

import { useEffect, useState } from 'react';
import { setLanguage, type LanguageCode } from '../texts/languages';
import { hasTable, loadTable } from '../texts/tables';
import { useItemStore } from './stores/item_store';

export function useLanguage(): LanguageCode {
  const setting = useItemStore((s) => (s.settings?.general as { language?: unknown } | undefined)?.language);
  return setLanguage(typeof setting === 'string' ? setting : '');
}

/** Whether the language's texts can show: its table is here, or loading it failed (English). */
export function useLanguageReady(code: LanguageCode): boolean {
  const [settled, setSettled] = useState<LanguageCode | null>(null);
  useEffect(() => {
    if (hasTable(code)) return;
    let live = true;
    void loadTable(code).then(() => {
      if (live) setSettled(code);
    });
    return () => {
      live = false;
    };
  }, [code]);
  return hasTable(code) || settled === code;
}
