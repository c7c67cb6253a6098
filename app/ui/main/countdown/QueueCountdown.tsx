// The banner of a pending finish action (the item store's `postAction`): its text counts down on
// a 250 ms tick, it goes 1.5 s after the deadline or at once on "Cancel", which sends
// `cancel_post_action` without waiting for the answer. An alert dialog with "Cancel" focused.

import { useEffect, useLayoutEffect, useReducer, useRef, useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { cancelPostAction } from '../../shell/bridge/commands';
import { after, now } from '../../shell/clock';
import type { PendingPostAction } from '../../shell/stores/item_data';
import { itemStore, useItemStore } from '../../shell/stores/item_store';
import { toastOnError } from '../../shell/stores/toast_store';
import { t } from '../../texts';
import { countdownLook, isOver, remainingSeconds, TICK_MS } from './countdown';
import './countdown.css';

// Clears the pending action when it is still this one.
const clear = (pending: PendingPostAction) =>
  itemStore.setState((s) => (s.postAction === pending ? { postAction: null } : {}));

export function cancelPending(): void {
  const pending = itemStore.getState().postAction;
  if (pending) clear(pending);
  void toastOnError(cancelPostAction(), t('Could not cancel'));
}

// Re-renders on every tick while the action is pending and clears it once it is over; a new
// action starts its own timer.
function useTick(pending: PendingPostAction | null): void {
  const [, rerender] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    if (!pending) return undefined;
    let stop = () => {};
    const tick = () => {
      if (isOver(pending.deadline, now())) {
        clear(pending);
        return;
      }
      rerender();
      stop = after(TICK_MS, tick);
    };
    stop = after(TICK_MS, tick);
    return () => stop();
  }, [pending]);
}

// A banner that has just gone stays this long, as a picture, while it slides out.
const LEAVE_MS = 200;

export function QueueCountdown() {
  const pending = useItemStore((s) => s.postAction);
  const [leaving, setLeaving] = useState<PendingPostAction | null>(null);
  const last = useRef(pending);
  useTick(pending);
  useLayoutEffect(() => {
    const was = last.current;
    last.current = pending;
    if (pending || !was) {
      setLeaving(null);
      return undefined;
    }
    setLeaving(was);
    return after(LEAVE_MS, () => setLeaving(null));
  }, [pending]);
  const shown = pending ?? leaving;
  if (!shown) return null;
  return (
    <div className="countdown-place">
      <Banner pending={shown} present={pending !== null} />
    </div>
  );
}

function Banner({ pending, present }: { pending: PendingPostAction; present: boolean }) {
  const cancel = useRef<HTMLButtonElement>(null);
  useLayoutEffect(() => {
    if (present) cancel.current?.focus();
  }, [present]);
  const look = countdownLook(pending.type);
  const secs = remainingSeconds(pending.deadline, now());
  const [before, after_ = ''] = t(look.text).split('{secs}');
  // A leaving banner is only a picture: no role, no focus.
  return (
    <div className={`countdown${present ? '' : ' countdown--leaving'}`} role={present ? 'alertdialog' : undefined} aria-live="assertive" aria-modal="false"
      aria-labelledby="countdown-title" aria-describedby="countdown-note" inert={!present} data-action={pending.type}>
      <span className="countdown__icon" aria-hidden="true"><Icon name={look.icon} size={18} /></span>
      <div className="countdown__text">
        <div className="countdown__title" id={present ? 'countdown-title' : undefined}>
          {before}<span className="countdown__secs">{secs}</span>{after_}
        </div>
        <div className="countdown__note" id={present ? 'countdown-note' : undefined}>{t('All queued downloads have finished.')}</div>
      </div>
      <button ref={cancel} type="button" className="button button--primary" onClick={cancelPending}>{t('Cancel')}</button>
    </div>
  );
}
