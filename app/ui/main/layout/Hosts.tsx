// The places of the sheets and dialogs the main window opens, until their own views arrive: each
// shows what was asked for and a Close button, so the request is seen.

import { uiStore, useUiStore } from '../../shell/stores/ui_store';
import { t } from '../../texts';

function Placeholder({ kind, what, close }: { kind: string; what: string; close: () => void }) {
  return (
    <div className="scrim" onPointerDown={close}>
      <div className="placeholder-dialog" role="dialog" aria-label={what} data-placeholder={kind} onPointerDown={(e) => e.stopPropagation()}
        onKeyDown={(e) => e.key === 'Escape' && close()}>
        <h2>{what}</h2>
        <button type="button" className="button" autoFocus onClick={close}>{t('Close')}</button>
      </div>
    </div>
  );
}

export function SheetHost() {
  const sheet = useUiStore((s) => s.sheet);
  if (!sheet) return null;
  return <Placeholder kind={`sheet-${sheet.kind}`} what={sheet.kind} close={() => uiStore.getState().openSheet(null)} />;
}

export function DialogHost() {
  const dialog = useUiStore((s) => s.dialog);
  if (!dialog) return null;
  return <Placeholder kind={`dialog-${dialog.kind}`} what={dialog.kind} close={() => uiStore.getState().openDialog(null)} />;
}
