// Tooltips: an element with `data-tip` shows its text (and the key hint of `data-kbd`) 500 ms
// after the pointer enters it, at once when it gets keyboard focus. It hides when the pointer
// moves onto an element without one, on pointer down, focus loss, window blur, wheel and drags (a
// drop brings no pointer down). It sits
// 6 px above the element's centre, or below it when the element's top is within 48 px of the
// window top, shifted to stay 8 px inside the window.

import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { after } from '../clock';
import { IsolatedText } from '../IsolatedText';
import { keyHint } from '../key_hints';

export const TIP_DELAY_MS = 500;
const GAP = 6;
const TOP_ZONE = 48;
const EDGE = 8;
const DRAG_EVENTS = ['dragstart', 'dragenter', 'drop'] as const;

type Rect = { left: number; top: number; width: number; height: number };

// Where the tip goes for an anchor, the tip's size and the window's.
export function placeTip(anchor: Rect, tip: { width: number; height: number }, view: { width: number; height: number }) {
  const below = anchor.top < TOP_ZONE;
  let y = below ? anchor.top + anchor.height + GAP : anchor.top - GAP - tip.height;
  let x = anchor.left + anchor.width / 2 - tip.width / 2;
  x = Math.min(Math.max(EDGE, x), view.width - EDGE - tip.width);
  y = Math.min(Math.max(EDGE, y), view.height - EDGE - tip.height);
  return { x: Math.max(EDGE, x), y, below };
}

const tipOf = (target: EventTarget | null): HTMLElement | null =>
  target instanceof Element ? target.closest<HTMLElement>('[data-tip]') : null;

type Shown = { el: HTMLElement; text: string; kbd: string | null };

export function TooltipLayer() {
  const [shown, setShown] = useState<Shown | null>(null);
  const [at, setAt] = useState<{ x: number; y: number; below: boolean } | null>(null);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    let current: HTMLElement | null = null;
    let cancel: (() => void) | null = null;
    let keyboard = false;
    const stop = () => {
      cancel?.();
      cancel = null;
    };
    const hide = () => {
      stop();
      current = null;
      setShown(null);
    };
    const showNow = (el: HTMLElement) => {
      stop();
      const text = el.dataset.tip ?? '';
      if (text === '' || !el.isConnected) return;
      setShown({ el, text, kbd: el.dataset.kbd ?? null });
    };
    const onOver = (e: PointerEvent) => {
      const el = tipOf(e.target);
      if (el === current) return;
      hide();
      if (!el) return;
      current = el;
      cancel = after(TIP_DELAY_MS, () => showNow(el));
    };
    const onKey = () => (keyboard = true);
    const onPointer = () => {
      keyboard = false;
      hide();
    };
    const onFocus = (e: FocusEvent) => {
      const el = tipOf(e.target);
      if (!el || !keyboard) return;
      current = el;
      showNow(el);
    };
    const onFocusOut = (e: FocusEvent) => {
      if (tipOf(e.target) === current) hide();
    };
    document.addEventListener('pointerover', onOver);
    document.addEventListener('pointerdown', onPointer, true);
    document.addEventListener('keydown', onKey, true);
    document.addEventListener('focusin', onFocus);
    document.addEventListener('focusout', onFocusOut);
    document.addEventListener('wheel', hide, { capture: true, passive: true });
    for (const type of DRAG_EVENTS) document.addEventListener(type, hide, true);
    window.addEventListener('blur', hide);
    return () => {
      stop();
      document.removeEventListener('pointerover', onOver);
      document.removeEventListener('pointerdown', onPointer, true);
      document.removeEventListener('keydown', onKey, true);
      document.removeEventListener('focusin', onFocus);
      document.removeEventListener('focusout', onFocusOut);
      document.removeEventListener('wheel', hide, true);
      for (const type of DRAG_EVENTS) document.removeEventListener(type, hide, true);
      window.removeEventListener('blur', hide);
    };
  }, []);

  // Placed once laid out, and again whenever its size changes (its font arriving, its text wrapping).
  useLayoutEffect(() => {
    const tip = box.current;
    if (!shown || !tip) {
      setAt(null);
      return;
    }
    const place = () => {
      const r = shown.el.getBoundingClientRect();
      setAt(placeTip(r, { width: tip.offsetWidth, height: tip.offsetHeight }, { width: window.innerWidth, height: window.innerHeight }));
    };
    place();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(place);
    observer.observe(tip);
    return () => observer.disconnect();
  }, [shown]);

  if (!shown) return null;
  return (
    <div ref={box} className={`tooltip${at?.below ? ' tooltip--below' : ''}`} role="tooltip"
      style={{ left: at?.x ?? 0, top: at?.y ?? 0, visibility: at ? 'visible' : 'hidden' }}>
      <span className="tooltip__text"><IsolatedText text={shown.text} /></span>
      {shown.kbd ? <kbd className="tooltip__kbd">{keyHint(shown.kbd)}</kbd> : null}
    </div>
  );
}
