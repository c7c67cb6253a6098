// The completion window (route `complete/<id>`): the finished file's name, size, time and average
// speed, its full path, and the next steps. Every action but "Copy path" closes the window, after
// switching the window off for the future when "Don’t show again" is ticked.

import { useRef, useState, type DragEvent } from 'react';
import { Icon } from '../assets/icons/Icon';
import { extractItem, openItem, revealItem, startFileDrag } from '../shell/bridge/commands';
import { convertibleItemPath } from '../shell/media/item_paths';
import { openToolsWindow } from '../shell/media/quick_convert';
import { clipboardWrite } from '../shell/clipboard';
import { WindowFrame } from '../shell/frame/WindowFrame';
import { onMac } from '../shell/os';
import type { DownloadItem } from '../shell/records/generated';
import { saveSettings } from '../shell/settings/save_settings';
import { TimeSavedBox, useRelayDownloads, useRelayPolling } from '../shell/speed';
import { useItem } from '../shell/stores/item_store';
import { toast, toastOnError } from '../shell/stores/toast_store';
import type { ViewProps } from '../shell/views';
import { close } from '../shell/window_controls';
import { inlineValue, savedPath, t } from '../texts';
import { IsolatedText } from '../shell/IsolatedText';
import { summaryLine } from './complete/complete_summary';
import { ItemTile } from '../shell/ItemTile';
import './details/details_parts.css';
import './complete/complete.css';

// The file can be dragged out where the system's drag of files from a page works.
const dragsFiles = !/Linux/.test(navigator.userAgent);

function useTimeSaved(id: string) {
  const downloads = useRelayDownloads(id);
  let largest: (typeof downloads)[number] | undefined;
  for (const d of downloads) if (!largest || (d.totalSize ?? 0) > (largest.totalSize ?? 0)) largest = d;
  return largest?.timeSaved ?? null;
}

export default function CompleteWindow({ route }: ViewProps) {
  const id = route.name === 'complete' ? route.id : '';
  const item: DownloadItem | undefined = useItem(id);
  const [silence, setSilence] = useState(false);
  const silenceRef = useRef(silence);
  silenceRef.current = silence;
  const closing = useRef(false);
  useRelayPolling(true);
  const timeSaved = useTimeSaved(id);

  const finish = async (run?: () => Promise<unknown>) => {
    if (run) await run();
    if (closing.current) return;
    closing.current = true;
    if (silenceRef.current) await saveSettings({ general: { showCompletionDialog: false } });
    void close();
  };
  const path = item ? savedPath(item.saveDir, item.fileName) : '';
  const draggable = dragsFiles && item?.status === 'completed';
  const dragProps = draggable ? {
    draggable: true,
    'data-tip': t('Drag the file into a chat, an e-mail or a folder'),
    onDragStart: (e: DragEvent) => {
      e.preventDefault();
      void toastOnError(startFileDrag(id), t('Could not drag the file'));
    },
  } : {};
  const convertible = convertibleItemPath(item);
  const isZip = item?.status === 'completed' && /\.zip$/i.test(item.fileName);
  const copyPath = async () => {
    if (await clipboardWrite(path)) toast(t('Path copied'), { kind: 'success', ms: 1500 });
  };

  return (
    <WindowFrame kind="complete" title={t('Download complete')} icon="check-circle" className="complete-window" onClose={() => void finish()}>
      <div className="complete" data-view="complete">
        <div className="complete__top">
          <span className={`complete__badge${draggable ? ' complete__badge--drag' : ''}`} {...dragProps}>
            <Icon name="check" size={30} />
          </span>
          <div className="complete__heading">
            <h2 className="complete__name" data-tip={item?.fileName}>{item ? <IsolatedText text={item.fileName} /> : t('Download complete')}</h2>
            {item ? <p className="complete__summary">{summaryLine(item)}</p> : null}
          </div>
        </div>
        <TimeSavedBox record={timeSaved} />
        {item ? (
          <div className={`complete__path${draggable ? ' complete__path--drag' : ''}`} {...dragProps}>
            <ItemTile item={item} base="item-tile" />
            <span className="complete__path-text" dir="ltr" data-tip={path}><IsolatedText text={savedPath(item.saveDir, inlineValue(item.fileName))} /></span>
            {draggable ? <Icon name="more" size={14} /> : null}
          </div>
        ) : null}
        {isZip ? (
          <div className="complete__steps">
            <button type="button" className="button"
              onClick={() => void finish(() => toastOnError(extractItem(id), t('Could not extract the ZIP')))}>
              <Icon name="file-archive" size={14} /> {t('Extract here')}
            </button>
          </div>
        ) : null}
        {convertible !== null ? (
          <div className="complete__steps">
            <button type="button" className="button" onClick={() => void finish(() => openToolsWindow({ tab: 'convert', paths: [convertible] }))}>
              <Icon name="convert" size={14} /> {t('Convert')}
            </button>
            <button type="button" className="button" onClick={() => void finish(() => openToolsWindow({ tab: 'shrink', paths: [convertible] }))}>
              <Icon name="shrink" size={14} /> {t('Make smaller')}
            </button>
          </div>
        ) : null}
      </div>
      <footer className="complete__footer">
        <label className="complete__silence">
          <input type="checkbox" checked={silence} onChange={(e) => setSilence(e.target.checked)} />
          {t('Don’t show again')}
        </label>
        <button type="button" className="icon-button" aria-label={t('Copy path')} data-tip={t('Copy path')} disabled={!item}
          onClick={() => void copyPath()}>
          <Icon name="copy" size={15} />
        </button>
        <button type="button" className="button" disabled={!item}
          onClick={() => void finish(() => toastOnError(revealItem(id), t('Could not open the folder')))}>
          <Icon name="folder-open" size={14} /> {onMac ? t('Show in Finder') : t('Open folder')}
        </button>
        <button type="button" className="button button--primary" disabled={!item} autoFocus
          onClick={() => void finish(() => toastOnError(openItem(id), t('Could not open the file')))}>
          <Icon name="open-file" size={14} /> {t('Open')}
        </button>
      </footer>
    </WindowFrame>
  );
}
