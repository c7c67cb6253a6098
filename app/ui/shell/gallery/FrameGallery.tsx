// The shell's parts in an auxiliary window's frame, shown outside the program with
// `?gallery=frame`: a title-bar menu with a submenu, a dialog and a sheet, buttons with tooltips.
// A development aid for screenshots and the scenarios of the frame, menus, dialogs and tips.

import { useRef, useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { WindowFrame } from '../frame/WindowFrame';
import { openMenu } from '../menu/open_menu';
import { ModalDialog } from '../modal/ModalDialog';
import { toast } from '../stores/toast_store';
import type { MenuEntry } from '../stores/ui_store';

const picked = (what: string) => () => void toast(what);

const entries = (): MenuEntry[] => [
  { type: 'heading', label: 'Gallery' },
  { type: 'item', label: 'Open', icon: 'open', kbd: 'Enter', run: picked('Open') },
  { type: 'item', label: 'Unavailable', icon: 'x', disabled: true },
  {
    type: 'item', label: 'Move to', icon: 'folder-move', submenu: [
      { type: 'item', label: 'Main queue', checked: true, run: picked('Main queue') },
      { type: 'item', label: 'Disabled queue', checked: false, disabled: true },
      { type: 'item', label: 'Night queue', checked: false, run: picked('Night queue') },
    ],
  },
  { type: 'item', label: 'Properties', icon: 'info', kbd: 'F2', run: picked('Properties') },
  { type: 'separator' },
  { type: 'item', label: 'Delete', icon: 'trash', kbd: 'Del', danger: true, run: picked('Delete') },
];

export default function FrameGallery() {
  const [dialog, setDialog] = useState(false);
  const [sheet, setSheet] = useState(false);
  const more = useRef<HTMLButtonElement>(null);
  return (
    <WindowFrame kind="gallery" title="Shell parts" icon="sparkles" minimizable
      actions={
        <button ref={more} type="button" className="window-button" aria-label="More" data-tip="More" data-kbd="Ctrl+M"
          onClick={() => openMenu(more.current!, entries())}>
          <Icon name="more" size={16} />
        </button>
      }>
      <div className="gallery">
        <p className="gallery__lead">The frame, menus, dialogs and tooltips every window shares.</p>
        <div className="gallery__row">
          <button type="button" className="button button--primary" data-tip="Opens a dialog" onClick={() => setDialog(true)}>Open dialog</button>
          <button type="button" className="button" data-tip="Opens a sheet" data-kbd="Ctrl+," onClick={() => setSheet(true)}>Open sheet</button>
          <button type="button" className="button" onContextMenu={(e) => {
            e.preventDefault();
            openMenu({ x: e.clientX, y: e.clientY }, entries());
          }}>Right-click me</button>
        </div>
      </div>
      <ModalDialog open={dialog} onClose={() => setDialog(false)} title="A dialog" icon="info"
        footer={<>
          <button type="button" className="button" onClick={() => setDialog(false)}>Cancel</button>
          <button type="button" className="button" disabled>Disabled</button>
          <button type="button" className="button button--primary" onClick={() => setDialog(false)}>OK</button>
        </>}>
        <label className="field">
          <span className="field__label">Name</span>
          <input className="input" name="name" defaultValue="video.mp4" />
        </label>
        <label className="field">
          <span className="field__label">Queue</span>
          <select className="input" name="queue" defaultValue="main">
            <option value="main">Main queue</option>
          </select>
        </label>
        <button type="button" className="button" onClick={(e) => openMenu(e.currentTarget, entries())}>Menu in a dialog</button>
      </ModalDialog>
      <ModalDialog open={sheet} onClose={() => setSheet(false)} title="A sheet" icon="settings" variant="sheet" width={640} height={420}>
        <p>A sheet's body.</p>
        <button type="button" className="button" data-autofocus>Marked for focus</button>
      </ModalDialog>
    </WindowFrame>
  );
}
