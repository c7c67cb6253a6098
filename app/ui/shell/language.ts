// The window's language: `general.language` of the store's settings, resolved against the
// browser's preferred languages; choosing it also sets the plural rules and the root's `lang`
// and `dir`.

import { setLanguage, type LanguageCode } from '../texts/languages';
import { useItemStore } from './stores/item_store';

export function useLanguage(): LanguageCode {
  const setting = useItemStore((s) => (s.settings?.general as { language?: unknown } | undefined)?.language);
  return setLanguage(typeof setting === 'string' ? setting : '');
}
