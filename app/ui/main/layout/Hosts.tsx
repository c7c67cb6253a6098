// The sheet host and the dialog host of the main window. Each sheet kind is a modal dialog in the
// sheet variant with its title, accent icon and size; each dialog kind a modal dialog. Their views
// come with their own parts; until then each shows what was asked for.

import type { ReactNode } from 'react';
import { ModalDialog } from '../../shell/modal/ModalDialog';
import { uiStore, useUiStore, type Dialog, type Sheet } from '../../shell/stores/ui_store';
import { t } from '../../texts';
import { CategoryDialog } from '../dialogs/category/CategoryDialog';
import { SchedulerSheet } from '../scheduler/SchedulerSheet';

type SheetLook = { title: string; icon: string; width: number; height?: number };

export const SHEETS: Readonly<Record<Sheet['kind'], SheetLook>> = {
  account: { title: 'Account', icon: 'user', width: 520 },
  settings: { title: 'Settings', icon: 'settings', width: 1040, height: 720 },
  scheduler: { title: 'Scheduler', icon: 'scheduler', width: 880, height: 700 },
  grabber: { title: 'Site grabber', icon: 'globe', width: 900, height: 700 },
  whatsnew: { title: "What's new", icon: 'sparkles', width: 580 },
};

const DIALOG_TITLES: Readonly<Record<Dialog['kind'], string>> = {
  properties: 'Properties',
  delete: 'Delete',
  speedLimit: 'Speed limit',
  refreshUrl: 'Refresh download address',
  category: 'Category',
  batch: 'Batch download',
};

// The content is made anew whenever the requested section, queue or project changes.
const sheetKey = (sheet: Sheet): string =>
  sheet.kind === 'settings' ? `settings/${sheet.section ?? ''}`
    : sheet.kind === 'scheduler' ? `scheduler/${sheet.queueId ?? ''}`
      : sheet.kind === 'grabber' ? `grabber/${sheet.projectId ?? ''}` : sheet.kind;

function Pending({ kind, children }: { kind: string; children?: ReactNode }) {
  return <div className="pending-view" data-placeholder={kind}>{children}</div>;
}

export function SheetHost() {
  const sheet = useUiStore((s) => s.sheet);
  const look = sheet ? SHEETS[sheet.kind] : null;
  return (
    <ModalDialog open={sheet !== null} variant="sheet" onClose={() => uiStore.getState().openSheet(null)}
      title={look ? t(look.title) : undefined} icon={look?.icon} width={look?.width} height={look?.height}>
      {sheet?.kind === 'scheduler' ? <SchedulerSheet key={sheetKey(sheet)} queueId={sheet.queueId} />
        : sheet ? <Pending key={sheetKey(sheet)} kind={`sheet-${sheet.kind}`} /> : null}
    </ModalDialog>
  );
}

export function DialogHost() {
  const dialog = useUiStore((s) => s.dialog);
  const close = () => uiStore.getState().openDialog(null);
  if (dialog?.kind === 'category') {
    return <CategoryDialog key={dialog.category?.id ?? 'new'} category={dialog.category} onClose={close} />;
  }
  return (
    <ModalDialog open={dialog !== null} onClose={close} title={dialog ? t(DIALOG_TITLES[dialog.kind]) : undefined}>
      {dialog ? <Pending kind={`dialog-${dialog.kind}`} /> : null}
    </ModalDialog>
  );
}
