// Keeps the capture window tall enough for its content while the "What’s inside" section is open:
// after every change of the section's size, the overflow of the window body's last element (its
// bottom padding included) is added to the current height; closed, the window goes back to the
// height it had when first measured. Held within the monitor's work area, moved up (not above the
// work area's top) when its bottom would pass it; changes under 1 px are ignored; one measurement
// at a time. Failures of the window calls are ignored.

import { useEffect, useRef, type RefObject } from 'react';
import { outerPosition, scaleFactor, setPosition, setSize } from '../window_geometry';

export type WorkArea = { top: number; height: number };
export type Placement = { height: number; moveTo: number | null };

/** The wanted inner height within the work area, and the window's new top (logical px) when it must move up. */
export function followedHeight(
  first: number, current: number, overflow: number, open: boolean, top: number, area: WorkArea,
): Placement | null {
  const wanted = Math.min(open ? Math.max(first, current + overflow) : first, area.height);
  if (Math.abs(wanted - current) < 1) return null;
  const bottom = area.top + area.height;
  const moveTo = top + wanted > bottom ? Math.max(area.top, bottom - wanted) : null;
  return { height: wanted, moveTo };
}

function overflowOf(body: Element): number {
  const last = body.lastElementChild;
  if (!last) return 0;
  const padding = parseFloat(getComputedStyle(body).paddingBottom || '0');
  return last.getBoundingClientRect().bottom + padding - body.getBoundingClientRect().bottom + body.scrollTop;
}

export function useFollowedHeight(section: RefObject<HTMLElement | null>, open: boolean): void {
  const first = useRef<number | null>(null);
  const queue = useRef<Promise<void>>(Promise.resolve());
  const openNow = useRef(open);
  openNow.current = open;
  useEffect(() => {
    const el = section.current;
    const body = el?.closest('.capture-view__body');
    if (!el || !body || typeof ResizeObserver === 'undefined') return;
    const measure = () => {
      queue.current = queue.current.then(async () => {
        const current = window.innerHeight;
        first.current ??= current;
        const screen = window.screen as Screen & { availTop?: number };
        const area = { top: screen.availTop ?? 0, height: screen.availHeight || current };
        const [at, scale] = await Promise.all([outerPosition(), scaleFactor()]);
        const top = at ? at.y / scale : 0;
        const placed = followedHeight(first.current, current, overflowOf(body), openNow.current, top, area);
        if (!placed) return;
        await setSize({ width: window.innerWidth, height: placed.height });
        if (placed.moveTo !== null && at) await setPosition({ x: at.x, y: Math.round(placed.moveTo * scale) });
      }).catch(() => {});
    };
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [section]);
}
