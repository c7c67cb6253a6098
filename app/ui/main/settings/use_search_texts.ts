// The searched texts of every page for the current data, collected only while a query is
// present and once per data (a save brings new settings and a new collection). The renderer
// that draws the pages off screen is loaded with the first search. Until a new collection is
// there, the last one stays in use.

import { useEffect, useRef, useState } from 'react';
import { collectTexts, type SectionTexts } from './search';
import type { SectionData } from './section_data';
import { SECTIONS } from './section_table';

type Server = typeof import('react-dom/server');
let server: Promise<Server> | undefined;
const loadServer = () => (server ??= import('react-dom/server'));

export function useSearchTexts(searching: boolean, data: SectionData | null): SectionTexts | null {
  const [texts, setTexts] = useState<SectionTexts | null>(null);
  const collectedFor = useRef<SectionData | null>(null);
  useEffect(() => {
    if (!searching || !data || collectedFor.current === data) return;
    let live = true;
    loadServer().then((m) => {
      if (!live) return;
      collectedFor.current = data;
      setTexts(collectTexts(SECTIONS, data, m.renderToStaticMarkup));
    }, () => {});
    return () => void (live = false);
  }, [searching, data]);
  return texts;
}
