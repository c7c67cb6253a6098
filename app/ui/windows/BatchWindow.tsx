// The batch window "Download links" (route `batch/<id>`): one pending batch, its links picked,
// filtered, renamed and started at once; the sizes the back end probes arrive with `batchUpdated`.
// Closing it drops the pending batch.

import { useEffect, useState } from 'react';
import { Icon } from '../assets/icons/Icon';
import { onCoreEvent } from '../shell/bridge/client';
import { cancelBatch, getBatch } from '../shell/bridge/commands';
import { WindowFrame } from '../shell/frame/WindowFrame';
import type { PendingBatch } from '../shell/records/generated';
import type { ViewProps } from '../shell/views';
import { close } from '../shell/window_controls';
import { batchTitle, withKnownSizes } from './batch/batch_model';
import { BatchView } from './batch/BatchView';
import './add_windows.css';
import './batch/batch.css';

export default function BatchWindow({ route }: ViewProps) {
  const id = route.name === 'batch' ? route.id : '';
  const [batch, setBatch] = useState<PendingBatch | null>(null);
  useEffect(() => {
    let live = true;
    let unlisten: (() => void) | undefined;
    const take = (next: PendingBatch) => live && next.id === id && setBatch((held) => withKnownSizes(held, next));
    void onCoreEvent((event) => {
      if (event.type === 'batchUpdated') take(event.payload);
    }).then((stop) => (live ? (unlisten = stop) : stop()));
    getBatch(id).then((found) => found && take(found), () => {});
    return () => {
      live = false;
      unlisten?.();
    };
  }, [id]);

  // Closing drops the pending batch without waiting for the answer.
  const cancel = () => {
    void cancelBatch(id).catch(() => {});
    void close();
  };
  const title = <><Icon name="list" size={17} className="batch-mark" />{batchTitle(batch)}</>;
  return (
    <WindowFrame kind="batch" className="batch" title={title} minimizable onClose={cancel}>
      <BatchView id={id} batch={batch} onConfirmed={() => void close()} />
    </WindowFrame>
  );
}
