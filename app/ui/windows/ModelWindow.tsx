// The model window "Download a model" (route `model/<hex source>`, or no source to search): one
// repository of the Hugging Face hub, its files picked and queued as downloads.

import { WindowFrame } from '../shell/frame/WindowFrame';
import type { ViewProps } from '../shell/views';
import { close } from '../shell/window_controls';
import { t } from '../texts';
import { ModelView } from './model/ModelView';
import './add_windows.css';
import './model/model.css';

export default function ModelWindow({ route }: ViewProps) {
  const source = 'source' in route ? route.source : '';
  return (
    <WindowFrame kind="model" className="model" icon="model" title={t('Download a model')} minimizable onClose={() => void close()}>
      <ModelView source={source} onAdded={() => void close()} onCancel={() => void close()} />
    </WindowFrame>
  );
}
