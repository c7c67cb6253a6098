// The pending capture of a capture window: asked once with `get_capture`, then followed through
// `captureUpdated` for this id; `gone` when `get_capture` answers none or fails.

import { useEffect, useRef, useState } from 'react';
import { onCoreEvent } from '../../shell/bridge/client';
import { getCapture } from '../../shell/bridge/commands';
import type { PendingCapture } from '../../shell/records/generated';

export type CaptureState = { capture: PendingCapture | null; gone: boolean };

// `takeIn` runs for every capture of this id the window receives, in order of arrival.
export function useCapture(id: string, takeIn: (capture: PendingCapture) => void): CaptureState {
  const [state, setState] = useState<CaptureState>({ capture: null, gone: false });
  const taker = useRef(takeIn);
  taker.current = takeIn;
  useEffect(() => {
    let live = true;
    let unlisten: (() => void) | undefined;
    const take = (capture: PendingCapture) => {
      if (!live || capture.id !== id) return;
      taker.current(capture);
      setState({ capture, gone: false });
    };
    const gone = () => live && setState({ capture: null, gone: true });
    void onCoreEvent((event) => {
      if (event.type === 'captureUpdated') take(event.payload);
    }).then((stop) => (live ? (unlisten = stop) : stop()));
    getCapture(id).then((capture) => (capture ? take(capture) : gone()), gone);
    return () => {
      live = false;
      unlisten?.();
    };
  }, [id]);
  return state;
}
