// Dropping links, magnet links and .torrent files on the main window: the overlay while a drag
// that carries any hovers the window, and the drop handler on drop.

import { useEffect } from 'react';
import { itemStore } from '../../shell/stores/item_store';
import { uiStore, useUiStore } from '../../shell/stores/ui_store';
import { t } from '../../texts';
import { dragCarriesDownloads, droppedDataOf, handleDroppedData } from '../actions/dropped_data';
import { itemActions } from '../actions/item_actions';

export function useWindowDrop(): void {
  useEffect(() => {
    const takes = (e: DragEvent) => e.dataTransfer !== null && dragCarriesDownloads([...e.dataTransfer.types]);
    const over = (e: DragEvent) => {
      if (!takes(e)) return;
      e.preventDefault();
      e.dataTransfer!.dropEffect = 'copy';
      uiStore.getState().setDragOver(true);
    };
    const leave = (e: DragEvent) => {
      if (e.relatedTarget === null) uiStore.getState().setDragOver(false);
    };
    const drop = (e: DragEvent) => {
      uiStore.getState().setDragOver(false);
      if (!e.dataTransfer || !takes(e)) return;
      e.preventDefault();
      void handleDroppedData(droppedDataOf(e.dataTransfer), {
        categories: () => itemStore.getState().categories,
        addUrl: itemActions.addUrl,
      });
    };
    window.addEventListener('dragenter', over);
    window.addEventListener('dragover', over);
    window.addEventListener('dragleave', leave);
    window.addEventListener('drop', drop);
    return () => {
      window.removeEventListener('dragenter', over);
      window.removeEventListener('dragover', over);
      window.removeEventListener('dragleave', leave);
      window.removeEventListener('drop', drop);
    };
  }, []);
}

export function DropOverlay() {
  const shown = useUiStore((s) => s.dragOver);
  if (!shown) return null;
  return (
    <div className="drop-overlay" aria-live="polite">
      <div className="drop-overlay__box">
        <div className="drop-overlay__title">{t('Drop to download')}</div>
        <div className="drop-overlay__text">{t('Links, magnet links and .torrent files')}</div>
      </div>
    </div>
  );
}
