// The pane's speed samples: a ring of 120, emptied when the selection changes, filled once from
// the details' history and then extended by the live speed at every progress change.

import { useEffect, useRef, useState } from 'react';
import type { ItemDetails, JobProgress } from '../../shell/records/generated';
import { SpeedRing } from '../../windows/details/figures';

export function usePaneSamples(id: string, details: ItemDetails | null, live: JobProgress | undefined): readonly number[] {
  const ring = useRef(new SpeedRing());
  const [, setVersion] = useState(0);
  const bump = () => setVersion((v) => v + 1);
  useEffect(() => {
    ring.current.clear();
    bump();
  }, [id]);
  useEffect(() => {
    if (details && ring.current.empty && details.speedHistory.length) {
      ring.current.fill(details.speedHistory);
      bump();
    }
  }, [details]);
  useEffect(() => {
    if (!live) return;
    ring.current.push(live.speed);
    bump();
  }, [live]);
  return ring.current.samples;
}
