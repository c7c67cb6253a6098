// Whether an element of the relay pane is in or near the pane's scrolled view: within one view's
// height above or below it. Without an observer (tests) everything counts as near.

import { useEffect, useState, type RefObject } from 'react';

const SCROLL_ROOT = '.relay-pane__scroll';

export function useNearView(ref: RefObject<Element | null>): boolean {
  const [near, setNear] = useState(true);
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof IntersectionObserver !== 'function') return undefined;
    const observer = new IntersectionObserver((entries) => {
      const last = entries.at(-1);
      if (last) setNear(last.isIntersecting);
    }, { root: el.closest(SCROLL_ROOT), rootMargin: '100% 0px' });
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return near;
}
