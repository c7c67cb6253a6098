// Searching the settings: texts are compared without accents or case; a section is listed when
// its label or one of its group titles, row titles or row hints (as drawn with the current
// settings) holds the query.

import { createElement } from 'react';
import type { SectionData } from './section_data';
import type { SettingsSection } from './section_table';

/** NFD, without combining marks, lower case, "đ" as "d". */
export const normaliseText = (text: string): string =>
  text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase().replace(/đ/g, 'd');

export const searchQuery = (search: string): string => normaliseText(search.trim());

// The element classes whose texts are searched.
export const SEARCHED = '.group__t, .srow__t1, .srow__t2';

export type SectionTexts = ReadonlyMap<string, readonly string[]>;

type Render = (element: ReturnType<typeof createElement>) => string;

// Draws every page off screen and keeps the normalised searched texts of each; a page that fails
// to draw is left out.
export function collectTexts(sections: readonly SettingsSection[], data: SectionData, render: Render): SectionTexts {
  const texts = new Map<string, string[]>();
  const holder = document.createElement('template');
  for (const section of sections) {
    try {
      holder.innerHTML = render(createElement(section.Body, data));
      texts.set(section.id, [...holder.content.querySelectorAll(SEARCHED)].map((el) => normaliseText(el.textContent ?? '')));
    } catch {
      // Not searchable this time.
    }
  }
  return texts;
}

/** The sections listed for a query (every section for an empty one). */
export function listedSections(sections: readonly SettingsSection[], query: string, texts: SectionTexts | null,
  label: (section: SettingsSection) => string): SettingsSection[] {
  if (query === '') return [...sections];
  return sections.filter((section) =>
    normaliseText(label(section)).includes(query) || (texts?.get(section.id) ?? []).some((text) => text.includes(query)));
}

// Marks the group titles and rows of the shown page that hold the query; returns the first mark.
export function markHits(body: HTMLElement, query: string): HTMLElement | null {
  let first: HTMLElement | null = null;
  const hit = (el: Element, texts: Element[]) => {
    const on = query !== '' && texts.some((t) => normaliseText(t.textContent ?? '').includes(query));
    el.toggleAttribute('data-hit', on);
    if (on && !first) first = el as HTMLElement;
  };
  for (const el of body.querySelectorAll('.group__t, .srow')) {
    hit(el, el.classList.contains('srow') ? [...el.querySelectorAll('.srow__t1, .srow__t2')] : [el]);
  }
  return first;
}
