// Polling one download's details: at once, then after each answer or failure again after the
// interval while the page is visible, or after four intervals while it is hidden. A failed call
// keeps the last value.

import { useEffect, useState } from 'react';
import { itemDetails } from '../../shell/bridge/commands';
import { after } from '../../shell/clock';
import type { ItemDetails } from '../../shell/records/generated';

export const DETAILS_INTERVAL_MS = 500;
const HIDDEN_FACTOR = 4;

export interface DetailsPoll {
  id: string;
  interval: number;
  fetch: (id: string) => Promise<ItemDetails | null>;
  take: (details: ItemDetails | null) => void;
  hidden: () => boolean;
}

// Starts polling; the returned function stops it (an answer still on its way is then dropped).
export function startDetailsPolling({ id, interval, fetch, take, hidden }: DetailsPoll): () => void {
  let stopped = false;
  let cancel = () => {};
  const poll = () => {
    fetch(id).then(
      (details) => {
        if (!stopped) take(details);
      },
      () => {},
    ).finally(() => {
      if (!stopped) cancel = after(hidden() ? interval * HIDDEN_FACTOR : interval, poll);
    });
  };
  poll();
  return () => {
    stopped = true;
    cancel();
  };
}

const pageHidden = () => document.visibilityState === 'hidden';

// The latest details of the download, or null; cleared whenever the id, interval or flag changes.
export function useItemDetails(id: string | null, enabled = true, interval = DETAILS_INTERVAL_MS): ItemDetails | null {
  const [shown, setShown] = useState<{ key: string; details: ItemDetails | null }>({ key: '', details: null });
  const key = id !== null && enabled ? `${id}\u0000${interval}` : '';
  useEffect(() => {
    if (!key || id === null) return;
    return startDetailsPolling({
      id, interval, fetch: itemDetails, hidden: pageHidden,
      take: (details) => setShown({ key, details }),
    });
  }, [key, id, interval]);
  // A value taken for another id, interval or flag is never shown.
  return shown.key === key ? shown.details : null;
}
