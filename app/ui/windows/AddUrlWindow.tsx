// The Add URL window (route `addurl`): one address, then the window closes and the back end
// shows where it went.

import { WindowFrame } from '../shell/frame/WindowFrame';
import { AppMark } from '../shell/add/AppMark';
import { close } from '../shell/window_controls';
import { t } from '../texts';
import { AddUrlView } from './add_url/AddUrlView';
import './add_windows.css';

export default function AddUrlWindow() {
  return (
    <WindowFrame kind="addurl" className="addurl" title={<><AppMark />{t('Add URL')}</>}>
      <AddUrlView onDone={() => void close()} onCancel={() => void close()} />
    </WindowFrame>
  );
}
