// The capture window "Download file" (route `capture/<id>`): one pending capture confirmed,
// changed or cancelled; a capture that no longer exists shows only a notice and Close.

import { useCallback } from 'react';
import { Icon } from '../assets/icons/Icon';
import { AppMark } from '../shell/add/AppMark';
import { cancelCapture } from '../shell/bridge/commands';
import { WindowFrame } from '../shell/frame/WindowFrame';
import type { PendingCapture } from '../shell/records/generated';
import type { ViewProps } from '../shell/views';
import { close } from '../shell/window_controls';
import { t } from '../texts';
import { CaptureView, useCaptureForm } from './capture/CaptureView';
import { useCapture } from './capture/use_capture';
import './add_windows.css';

export default function CaptureWindow({ route }: ViewProps) {
  const id = route.name === 'capture' ? route.id : '';
  const [form, change] = useCaptureForm();
  const take = useCallback((capture: PendingCapture) => change({ take: capture }), [change]);
  const { capture, gone } = useCapture(id, take);
  const title = <><AppMark />{t('Download file')}</>;

  if (gone) {
    return (
      <WindowFrame kind="capture" className="capture" title={title}>
        <div className="capture-gone" data-view="capture">
          <Icon name="info" size={22} />
          <p>{t('This download was already handled or cancelled.')}</p>
          <button type="button" className="button" onClick={() => void close()}>{t('Close')}</button>
        </div>
      </WindowFrame>
    );
  }
  // Cancelling drops the pending capture without waiting for the answer.
  const cancel = () => {
    void cancelCapture(id).catch(() => {});
    void close();
  };
  return (
    <WindowFrame kind="capture" className="capture" title={title} onClose={cancel}>
      <CaptureView id={id} capture={capture} form={form} change={change} onConfirmed={() => void close()} onCancel={cancel} />
    </WindowFrame>
  );
}
