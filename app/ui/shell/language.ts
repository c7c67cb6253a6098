// The window's language: `general.language` of the store's settings, resolved against the
// browser's preferred languages.

import { resolveLanguage, type LanguageCode } from '../texts/languages';
import { useItemStore } from './stores/item_store';

export function useLanguage(): LanguageCode {
  const setting = useItemStore((s) => (s.settings?.general as { language?: unknown } | undefined)?.language);
  return resolveLanguage(typeof setting === 'string' ? setting : '', navigator.languages ?? [], navigator.language);
}
