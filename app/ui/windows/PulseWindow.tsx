// The pulse window (route `pulse`): a frameless strip of floating cards, one per running download
// (the three started last) and, stacked under them, the downloads that just finished or failed.
// The page sizes its window to the cards through `place_pulse`, shows it, hides it when no card is
// left and closes it after a quiet 90 s.

import { AnimatePresence, motion, type Transition } from 'motion/react';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { placePulse } from '../shell/bridge/commands';
import { after } from '../shell/clock';
import { activeStatuses } from '../shell/records/active';
import { useRelayPolling } from '../shell/speed';
import { useReducedMotion } from '../shell/speed/speed_hooks';
import { itemStore } from '../shell/stores/item_store';
import { afterFramesOrTime } from '../shell/frame/show_once';
import { close, hide, show } from '../shell/window_controls';
import { t } from '../texts';
import { useStore } from 'zustand';
import { CompactCard, FullCard, type CardHandlers } from './pulse/PulseCardView';
import { STACK_DRAWN, shownCards, statusOf } from './pulse/pulse_cards';
import { createPulseStore } from './pulse/pulse_store';
import { STRIP_WIDTH, createPulseWindowing } from './pulse/pulse_window';
import { outerSize, scaleFactor } from './window_geometry';
import './pulse/pulse.css';

const EXPAND_AFTER_MS = 280;
const COLLAPSE_AFTER_MS = 160;
const HOVER_CHECK_MS = 500;
const CARD_HEIGHT = 74;
const STACK_GAP = 12;
const STACK_STEP = 9;
// The window is hidden until the page shows it, and a hidden view runs no animation frames: a timer
// stands in for the frame before the first measure.
const NEXT_FRAME_FALLBACK_MS = 50;

const pop: Transition = { type: 'spring', stiffness: 380, damping: 26, mass: 0.8 };
const layoutSpring: Transition = { type: 'spring', stiffness: 300, damping: 32 };
const fade: Transition = { duration: 0.16 };
const leave: Transition = { duration: 0.16, ease: [0.4, 0, 1, 1] };

const anyActive = () => {
  const { items, progress } = itemStore.getState();
  return Object.values(items).some((i) => !i.trashed && activeStatuses.has(statusOf(i, progress)));
};


export default function PulseWindow() {
  const [pulse] = useState(() => createPulseStore(() => itemStore.getState()));
  const [windowing] = useState(() => createPulseWindowing({
    show, hide, close, outerSize, scaleFactor, anyActive,
    place: (height, width) => placePulse(height, width),
    nextFrame: (run) => afterFramesOrTime(1, NEXT_FRAME_FALLBACK_MS, run),
  }));
  const cards = useStore(pulse.store, (s) => s.cards);
  const hovering = useStore(pulse.store, (s) => s.hovering);
  const expanded = useStore(pulse.store, (s) => s.expanded);
  const compact = useStore(pulse.store, (s) => s.compact);
  const reduced = useReducedMotion();
  const strip = useRef<HTMLDivElement>(null);
  useRelayPolling();

  // Reconciled on every change of the items or progress, before the paint that follows it.
  useLayoutEffect(() => {
    pulse.sync();
    const off = itemStore.subscribe((s, prev) => {
      if (s.items !== prev.items || s.progress !== prev.progress) pulse.sync();
    });
    return () => {
      off();
      pulse.stop();
      windowing.stop();
    };
  }, [pulse, windowing]);

  const { active, finished } = useMemo(() => shownCards(cards), [cards]);
  const stackOpen = hovering && finished.length >= 2;

  // A card no longer among the shown active ones collapses.
  useEffect(() => {
    if (expanded !== null && !active.some((c) => c.id === expanded)) pulse.setExpanded(null);
  }, [active, expanded, pulse]);

  // While hovering, the pointer is checked every 500 ms; leaving the document or focus clears it.
  useEffect(() => {
    if (!hovering) return;
    let cancel = after(HOVER_CHECK_MS, function check() {
      if (!strip.current?.matches(':hover')) pulse.setHovering(false);
      else cancel = after(HOVER_CHECK_MS, check);
    });
    const clear = () => pulse.setHovering(false);
    document.documentElement.addEventListener('mouseleave', clear);
    window.addEventListener('blur', clear);
    return () => {
      cancel();
      document.documentElement.removeEventListener('mouseleave', clear);
      window.removeEventListener('blur', clear);
    };
  }, [hovering, pulse]);

  // The strip's own size changes too (fonts arriving, a card growing as it expands): each counts.
  const [resized, setResized] = useState(0);
  useEffect(() => {
    const el = strip.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const watch = new ResizeObserver(() => setResized((n) => n + 1));
    watch.observe(el);
    return () => watch.disconnect();
  }, []);

  useEffect(() => {
    const none = active.length === 0 && finished.length === 0;
    windowing.update(none ? null : () => {
      const el = strip.current;
      // The laid-out height: an entering card's offset would make the scroll height larger for a moment.
      const height = Math.max(1, Math.ceil(el?.offsetHeight ?? 1));
      const width = compact ? Math.max(1, Math.ceil(el?.getBoundingClientRect().width ?? 1)) : STRIP_WIDTH;
      return { height, width };
    });
  }, [active.length, finished.length, stackOpen, expanded, compact, resized, windowing]);

  // The expand and collapse timers of the full cards: each enter or leave replaces the pending one.
  const pending = useRef<(() => void) | null>(null);
  const handlers = useMemo<CardHandlers>(() => ({
    onEnter: (id) => {
      pending.current?.();
      if (pulse.store.getState().compact) return;
      pending.current = after(EXPAND_AFTER_MS, () => pulse.setExpanded(id));
    },
    onLeave: () => {
      pending.current?.();
      pending.current = after(COLLAPSE_AFTER_MS, () => pulse.setExpanded(null));
    },
    onDismiss: (id) => pulse.dismiss(id),
    onCompact: () => {
      pending.current?.();
      pulse.setCompact(true);
    },
    onToggle: (id) => pulse.setExpanded(pulse.store.getState().expanded === id ? null : id),
  }), [pulse]);
  useEffect(() => () => pending.current?.(), []);

  const enter = reduced ? { opacity: 0 } : { opacity: 0, y: 30, scaleX: 0.5, scaleY: 0.7 };
  const shown = reduced ? { opacity: 1 } : { opacity: 1, y: 0, scaleX: 1, scaleY: 1 };
  const gone = reduced ? { opacity: 0, transition: leave } : { opacity: 0, y: 16, scale: 0.94, transition: leave };
  const motionOf = { y: reduced ? { duration: 0 } : pop, scaleX: reduced ? { duration: 0 } : pop, scaleY: reduced ? { duration: 0 } : pop, opacity: fade };

  const drawn = finished.slice(0, STACK_DRAWN);
  const stackHeight = drawn.length === 0 ? 0
    : stackOpen ? finished.length * (CARD_HEIGHT + STACK_GAP) - STACK_GAP : CARD_HEIGHT + STACK_STEP * (drawn.length - 1);
  const stackCards = stackOpen ? finished : drawn;

  return (
    <div className={`pulse-strip${compact ? ' is-compact' : ''}`} ref={strip} data-view="pulse"
      onPointerEnter={() => pulse.setHovering(true)} onPointerLeave={() => pulse.setHovering(false)}>
      <AnimatePresence initial={!reduced} mode="popLayout">
        {active.map((card) => (
          <motion.div key={card.id} className="pulse-slot" layout={reduced ? false : 'position'} initial={enter} animate={shown}
            exit={gone} transition={{ ...motionOf, layout: layoutSpring }}>
            {compact ? <CompactCard card={card} onExpand={() => pulse.setCompact(false)} />
              : <FullCard card={card} expanded={expanded === card.id} handlers={handlers} stacked={false} />}
          </motion.div>
        ))}
      </AnimatePresence>
      {drawn.length > 0 ? (
        <div className={`pulse-stack${stackOpen ? ' is-open' : ''}`} style={compact ? undefined : { height: stackHeight }} data-count={finished.length}>
          <AnimatePresence initial={!reduced}>
            {stackCards.map((card, n) => {
              const place = stackOpen
                ? { y: n * (CARD_HEIGHT + STACK_GAP), scale: 1, opacity: 1 }
                : { y: n * STACK_STEP, scale: Math.pow(0.955, n), opacity: Math.max(0, 1 - 0.28 * n) };
              return (
                <motion.div key={card.id} className={`pulse-slot pulse-slot--stacked${n > 0 && !stackOpen ? ' is-behind' : ''}`}
                  style={{ zIndex: STACK_DRAWN + 1 - n }} initial={reduced || compact ? { ...(compact ? {} : place), opacity: 0 } : { ...place, opacity: 0, y: place.y + 16 }}
                  animate={compact ? { y: 0, scale: 1, opacity: 1 } : place} exit={gone}
                  transition={reduced ? { duration: 0, opacity: fade } : { ...layoutSpring, opacity: fade }}>
                  {compact ? <CompactCard card={card} onExpand={() => pulse.setCompact(false)} />
                    : <FullCard card={card} expanded={false} handlers={handlers} stacked={n > 0 && !stackOpen} />}
                </motion.div>
              );
            })}
          </AnimatePresence>
          {!stackOpen && finished.length > 1 ? <span className="pulse-stack__badge" aria-label={t('{count} finished', { count: finished.length })}>{finished.length}</span> : null}
        </div>
      ) : null}
    </div>
  );
}
