// The drop zone (route `dropzone`): a round target that takes dropped links, link text and
// .torrent files through the main window's drop handler; a double-click opens Vandu.

import { useEffect, useState, type DragEvent } from 'react';
import { Icon } from '../assets/icons/Icon';
import { showMain, toggleDropzone } from '../shell/bridge/commands';
import { WindowFrame } from '../shell/frame/WindowFrame';
import { itemStore } from '../shell/stores/item_store';
import { toastOnError } from '../shell/stores/toast_store';
import { dragRegion } from '../shell/window_controls';
import { t } from '../texts';
import { dragCarriesDownloads, droppedDataOf, handleDroppedData } from '../main/actions/dropped_data';
import { itemActions } from '../main/actions/item_actions';
import { createJustDropped } from './dropzone/just_dropped';
import './dropzone/dropzone.css';

export default function DropzoneWindow() {
  const [over, setOver] = useState(false);
  const [dropped, setDropped] = useState(false);
  const [check] = useState(() => createJustDropped(setDropped));
  useEffect(() => () => check.stop(), [check]);

  const takes = (e: DragEvent) => dragCarriesDownloads([...e.dataTransfer.types]);
  const onOver = (e: DragEvent) => {
    if (!takes(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
    setOver(true);
  };
  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    setOver(false);
    const data = droppedDataOf(e.dataTransfer);
    void handleDroppedData(data, { categories: () => itemStore.getState().categories, addUrl: itemActions.addUrl });
    check.dropped();
  };

  return (
    <WindowFrame kind="dropzone" title={t('Drop zone')} bare>
      <div className={`dropzone${over ? ' is-over' : ''}${dropped ? ' is-dropped' : ''}`} data-view="dropzone" {...dragRegion}
        role="region" aria-label={t('Drop links here to download. Double-click to open Vandu.')}
        data-tip={t('Drop links here · double-click opens Vandu')}
        onDragEnter={onOver} onDragOver={onOver} onDragLeave={() => setOver(false)} onDrop={onDrop}
        onDoubleClick={() => void toastOnError(showMain())}>
        <span className="dropzone__mark">
          {dropped ? <Icon name="check" size={34} className="dropzone__check" /> : <span className="dropzone__logo"><Icon name="download" size={30} /></span>}
        </span>
        <button type="button" className="dropzone__close" aria-label={t('Hide drop zone')} data-tip={t('Hide drop zone')}
          onClick={() => void toastOnError(toggleDropzone())} onDoubleClick={(e) => e.stopPropagation()}>
          <Icon name="close" size={11} />
        </button>
      </div>
    </WindowFrame>
  );
}
