// The second line of a download's row.
import { isolate } from '../format/bidi';
import { sectionText } from '../format/time';
import { t } from '../translate';
import { translatedName } from './categories';
import type { CategoryView, ItemView } from './item_shapes';

/** Host and port of a URL; empty when the text is not a URL. */
export function urlHost(url: string): string {
  try {
    return new URL(url).host;
  } catch {
    return '';
  }
}

/** Where it comes from, its quality or category, and the part of a video it keeps, joined by " · ". */
export function itemSubtitle(
  item: Pick<ItemView, 'url' | 'finalUrl' | 'category' | 'media'>,
  categories: readonly Pick<CategoryView, 'id' | 'name'>[],
): string {
  const url = item.finalUrl || item.url;
  const origin = item.media?.site || urlHost(url) ||
    (item.url.trim().toLowerCase().startsWith('magnet:') ? 'BitTorrent' : '');
  const category = categories.find((c) => c.id === item.category);
  const second = item.media?.quality || (category ? translatedName(category.name) : '');
  const section = item.media?.section;
  const part = section ? t('Part {range}', { range: isolate(sectionText(section.start, section.end)) }) : '';
  return [origin, second, part].filter((p) => p !== '').join(' · ');
}
