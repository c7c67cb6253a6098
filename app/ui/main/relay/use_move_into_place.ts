// Children of a list glide from where they stood to where they stand after the list changed
// (the order or the members), unless the user asked for less motion.

import { useLayoutEffect, useRef, type RefObject } from 'react';
import { prefersReducedMotion } from '../../shell/speed/speed_hooks';

const GLIDE_MS = 240;

/** `order` names the children in order; when it changes, each keyed child that moved glides. */
export function useMoveIntoPlace(list: RefObject<HTMLElement | null>, order: string): void {
  const before = useRef(new Map<string, number>());
  useLayoutEffect(() => {
    const el = list.current;
    if (!el) return;
    const now = new Map<string, number>();
    for (const child of el.children) {
      const key = (child as HTMLElement).dataset.key;
      if (key !== undefined) now.set(key, (child as HTMLElement).offsetTop);
    }
    if (!prefersReducedMotion() && typeof Element.prototype.animate === 'function') {
      for (const child of el.children) {
        const key = (child as HTMLElement).dataset.key;
        const from = key === undefined ? undefined : before.current.get(key);
        const to = key === undefined ? undefined : now.get(key);
        if (from !== undefined && to !== undefined && from !== to) {
          child.animate([{ transform: `translateY(${from - to}px)` }, { transform: 'none' }], { duration: GLIDE_MS, easing: 'ease-out' });
        }
      }
    }
    before.current = now;
  }, [list, order]);
}
