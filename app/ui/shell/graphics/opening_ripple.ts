// The opening ripple of dialogs and menus: the page remembers the last pressed control (or the
// focused one on a key that opens things) and a surface that opens soon after reveals itself in a
// circle growing from there.

import { useLayoutEffect, type DependencyList, type RefObject } from 'react';
import { after, now } from '../clock';

type Point = { x: number; y: number };
type Box = { left: number; top: number; width: number; height: number };

export type RippleMemory = { el: Element | null; point: Point; at: number };

export const RIPPLE_WINDOW_MS = 1200;
const WIDE_PX = 160;
const CLEANUP_MS = 900;

const INTERACTIVE = 'button, [role="button"], [role="menuitem"], [role="menuitemcheckbox"], [role="menuitemradio"], [role="tab"], a[href], .side-item, .select, .row, [data-origin]';

let memory: RippleMemory | null = null;

// Where a surface opening at `time` starts from: the remembered control (the pointer's position
// across a wide one, else its centre; its vertical centre) or the remembered point; null when
// nothing was pressed within the window.
export function rememberedOrigin(m: RippleMemory | null, time: number): Point | null {
  if (!m || time - m.at > RIPPLE_WINDOW_MS || time < m.at) return null;
  if (m.el && m.el.isConnected) {
    const r = m.el.getBoundingClientRect();
    if (r.width > 0 && r.height > 0) {
      const x = r.width > WIDE_PX ? Math.min(r.right, Math.max(r.left, m.point.x)) : r.left + r.width / 2;
      return { x, y: r.top + r.height / 2 };
    }
  }
  return m.point;
}

// The ripple's centre and radius in the surface's own box.
export function rippleIn(box: Box, origin: Point | null, fallback: 'center' | 'top'): { ox: number; oy: number; or: number } {
  const ox = origin ? Math.min(box.width, Math.max(0, origin.x - box.left)) : box.width / 2;
  const oy = origin ? Math.min(box.height, Math.max(0, origin.y - box.top)) : fallback === 'top' ? 0 : box.height / 2;
  const or = Math.hypot(Math.max(ox, box.width - ox), Math.max(oy, box.height - oy));
  return { ox, oy, or };
}

// The element's box in the window as laid out, without the transforms of its own opening
// animation, which the ripple's circle (drawn in the element's own coordinates) does not follow.
function layoutBox(el: HTMLElement): Box {
  let left = 0;
  let top = 0;
  for (let n: HTMLElement | null = el; n; n = n.offsetParent as HTMLElement | null) {
    left += n.offsetLeft;
    top += n.offsetTop;
  }
  return { left, top, width: el.offsetWidth, height: el.offsetHeight };
}

const OPENING_KEYS = new Set(['Enter', ' ', 'ContextMenu']);

let started = false;

export function startRippleTracking(): void {
  if (started) return;
  started = true;
  window.addEventListener('pointerdown', (e) => {
    const el = e.button === 2 || !(e.target instanceof Element) ? null : e.target.closest(INTERACTIVE);
    memory = { el, point: { x: e.clientX, y: e.clientY }, at: now() };
  }, true);
  window.addEventListener('keydown', (e) => {
    if (!(OPENING_KEYS.has(e.key) || e.ctrlKey || e.metaKey || /^F\d{1,2}$/.test(e.key))) return;
    const focused = document.activeElement;
    if (!focused || focused === document.body) return;
    const r = focused.getBoundingClientRect();
    memory = { el: null, point: { x: r.left + r.width / 2, y: r.top + r.height / 2 }, at: now() };
  }, true);
}

// Plays the ripple on `ref`'s element each time it opens (and when `deps` change while open).
export function useOpeningRipple(ref: RefObject<HTMLElement | null>, open: boolean,
  options: { origin?: Point; fallback?: 'center' | 'top'; deps?: DependencyList } = {}): void {
  const { origin, fallback = 'center', deps = [] } = options;
  useLayoutEffect(() => {
    const el = ref.current;
    if (!open || !el) return;
    const r = rippleIn(layoutBox(el), origin ?? rememberedOrigin(memory, now()), fallback);
    el.style.setProperty('--ox', `${r.ox.toFixed(1)}px`);
    el.style.setProperty('--oy', `${r.oy.toFixed(1)}px`);
    el.style.setProperty('--or', `${r.or.toFixed(1)}px`);
    el.classList.remove('mo-open');
    void el.offsetWidth;
    el.classList.add('mo-open');
    const done = () => {
      el.classList.remove('mo-open');
      el.removeEventListener('animationend', onEnd);
      cancel();
    };
    const onEnd = (e: AnimationEvent) => {
      if (e.animationName === 'mo-open-reveal') done();
    };
    el.addEventListener('animationend', onEnd);
    const cancel = after(CLEANUP_MS, done);
    return done;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, origin?.x, origin?.y, fallback, ...deps]);
}
