// The sheet host and the dialog host of the main window. Each sheet kind is a modal dialog in the
// sheet variant with its title, accent icon and size. Each dialog kind is its own dialog (`main/dialogs/`).

import { useCallback } from 'react';
import { ModalDialog } from '../../shell/modal/ModalDialog';
import { uiStore, useUiStore, type Dialog, type Sheet } from '../../shell/stores/ui_store';
import { t } from '../../texts';
import { AccountSheet } from '../account/AccountSheet';
import { BatchBuilderDialog } from '../dialogs/batch/BatchBuilderDialog';
import { CategoryDialog } from '../dialogs/category/CategoryDialog';
import { DeleteDialog } from '../dialogs/delete/DeleteDialog';
import { PropertiesDialog } from '../dialogs/properties/PropertiesDialog';
import { RefreshUrlDialog } from '../dialogs/refresh_url/RefreshUrlDialog';
import { SpeedLimitDialog } from '../dialogs/speed_limit/SpeedLimitDialog';
import { GrabberSheet } from '../grabber/GrabberSheet';
import { SettingsSheet } from '../settings/SettingsSheet';
import { SchedulerSheet } from '../scheduler/SchedulerSheet';
import { WhatsNewSheet } from '../whatsnew/WhatsNewSheet';

type SheetLook = { title: string; icon: string; width: number; height?: number; className?: string };

export const SHEETS: Readonly<Record<Sheet['kind'], SheetLook>> = {
  account: { title: 'Account', icon: 'user', width: 520 },
  settings: { title: 'Settings', icon: 'settings', width: 1040, height: 720, className: 'sheet--settings' },
  scheduler: { title: 'Scheduler', icon: 'scheduler', width: 880, height: 700 },
  grabber: { title: 'Site grabber', icon: 'globe', width: 900, height: 700 },
  whatsnew: { title: "What's new", icon: 'star', width: 580, className: 'sheet--whatsnew' },
};

// The content is made anew whenever the requested section, queue or project changes.
const sheetKey = (sheet: Sheet): string =>
  sheet.kind === 'settings' ? `settings/${sheet.section ?? ''}`
    : sheet.kind === 'scheduler' ? `scheduler/${sheet.queueId ?? ''}`
      : sheet.kind === 'grabber' ? `grabber/${sheet.projectId ?? ''}` : sheet.kind;

export function SheetHost() {
  const sheet = useUiStore((s) => s.sheet);
  const look = sheet ? SHEETS[sheet.kind] : null;
  return (
    <ModalDialog open={sheet !== null} variant="sheet" onClose={() => uiStore.getState().openSheet(null)}
      title={look ? t(look.title) : undefined} icon={look?.icon} width={look?.width} height={look?.height} className={look?.className}>
      {sheet?.kind === 'settings' ? <SettingsSheet key={sheetKey(sheet)} section={sheet.section} />
        : sheet?.kind === 'scheduler' ? <SchedulerSheet key={sheetKey(sheet)} queueId={sheet.queueId} />
        : sheet?.kind === 'grabber' ? <GrabberSheet key={sheetKey(sheet)} projectId={sheet.projectId} />
        : sheet?.kind === 'whatsnew' ? <WhatsNewSheet />
        : sheet?.kind === 'account' ? <AccountSheet /> : null}
    </ModalDialog>
  );
}

// Each dialog is made anew for every request (a new key), so it starts from the request's items.
let requests = 0;
const keys = new WeakMap<Dialog, number>();
const keyOf = (dialog: Dialog): number => {
  if (!keys.has(dialog)) keys.set(dialog, ++requests);
  return keys.get(dialog)!;
};

export function DialogHost() {
  const dialog = useUiStore((s) => s.dialog);
  const close = useCallback(() => uiStore.getState().openDialog(null), []);
  if (!dialog) return null;
  const key = keyOf(dialog);
  switch (dialog.kind) {
    case 'category':
      return <CategoryDialog key={key} category={dialog.category} onClose={close} />;
    case 'properties':
      return <PropertiesDialog key={key} id={dialog.id} onClose={close} />;
    case 'delete':
      return <DeleteDialog key={key} ids={dialog.ids} trash={dialog.trash} withFiles={dialog.withFiles} onClose={close} />;
    case 'speedLimit':
      return <SpeedLimitDialog key={key} ids={dialog.ids} onClose={close} />;
    case 'refreshUrl':
      return <RefreshUrlDialog key={key} id={dialog.id} onClose={close} />;
    case 'batch':
      return <BatchBuilderDialog key={key} onClose={close} />;
  }
}
