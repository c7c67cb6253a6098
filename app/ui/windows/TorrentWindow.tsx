// The torrent window "Add torrent" (route `torrent/<hex source>`): a magnet link, a .torrent link
// or a .torrent file's path, its files picked and added as one download.

import { WindowFrame } from '../shell/frame/WindowFrame';
import type { ViewProps } from '../shell/views';
import { close } from '../shell/window_controls';
import { t } from '../texts';
import { TorrentView } from './torrent/TorrentView';
import './add_windows.css';
import './model/model.css';
import './torrent/torrent.css';

export default function TorrentWindow({ route }: ViewProps) {
  const source = 'source' in route ? route.source : '';
  return (
    <WindowFrame kind="torrent" className="torrent" icon="magnet" title={t('Add torrent')} minimizable onClose={() => void close()}>
      <TorrentView source={source} onAdded={() => void close()} onCancel={() => void close()} />
    </WindowFrame>
  );
}
