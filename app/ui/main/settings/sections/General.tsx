// The page "General": language, start-up, windows, deleting and the clipboard.

import { SettingRow, SettingsGroup, SwitchRow, Select } from '../../../shell/controls';
import { removeDeletedFiles, setAutostart } from '../../../shell/bridge/commands';
import { toastOnError } from '../../../shell/stores/toast_store';
import { LANGUAGES, t } from '../../../texts';
import { save, type SectionData } from '../section_data';

// Switches the log-in entry first; the flag is saved whether that worked or not.
export async function changeAutostart(enabled: boolean): Promise<void> {
  await toastOnError(setAutostart(enabled), t('Could not change autostart'));
  await save('general', { launchAtStartup: enabled });
}

// Saves the flag; once it is saved on, the downloads whose files are gone leave the list.
export async function changeRemoveDeleted(enabled: boolean): Promise<void> {
  await save('general', { removeDeletedFiles: enabled });
  if (enabled) await removeDeletedFiles().catch(() => null);
}

export function GeneralSection({ settings }: SectionData) {
  const g = settings.general;
  const set = (change: Partial<typeof g>) => void save('general', change);
  const languages = [{ value: '', label: t('Same as the system') }, ...LANGUAGES.map((l) => ({ value: l.code as string, label: l.name }))];
  return (
    <>
      <p className="slead">{t('How Vandu starts and behaves in the background.')}</p>
      <SettingsGroup title={t('Language')}>
        <SettingRow title={t('Language')} hint={t("Vandu follows your system's language unless you pick one here")}>
          <Select value={g.language} options={languages} width={200} label={t('Language')} onChange={(language) => set({ language })} />
        </SettingRow>
      </SettingsGroup>
      <SettingsGroup title={t('Startup')}>
        <SwitchRow title={t('Launch at startup')} hint={t('Start when you log in, minimized to the tray')}
          checked={g.launchAtStartup} onChange={(on) => void changeAutostart(on)} />
        <SwitchRow title={t('Start minimized')} checked={g.startMinimized} onChange={(startMinimized) => set({ startMinimized })} />
        <SwitchRow title={t('Close button hides to the tray')}
          hint={g.hideTrayIcon ? t('Downloads keep running; quit with the power button in the toolbar') : t('Downloads keep running; quit from the tray menu')}
          checked={g.closeToTray} onChange={(closeToTray) => set({ closeToTray })} />
        <SwitchRow title={t('Hide the tray icon')} hint={t('No tray icon; start Vandu again to open its window.')}
          checked={g.hideTrayIcon} onChange={(hideTrayIcon) => set({ hideTrayIcon })} />
      </SettingsGroup>
      <SettingsGroup title={t('Windows')}>
        <SwitchRow title={t('Show the Download File dialog')} hint={t('Off = new downloads start immediately with default settings')}
          checked={g.showCaptureDialog} onChange={(showCaptureDialog) => set({ showCaptureDialog })} />
        {g.showCaptureDialog ? (
          <SwitchRow title={t('Skip it for files with a category')}
            hint={t("Videos, music, documents… start right away in their category's folder; other files still ask")}
            checked={g.skipDialogForCategorized} onChange={(skipDialogForCategorized) => set({ skipDialogForCategorized })} />
        ) : null}
        <SwitchRow title={t('Open a progress window for new downloads')} checked={g.showProgressWindow}
          onChange={(showProgressWindow) => set({ showProgressWindow })} />
        {g.showProgressWindow ? (
          <SwitchRow title={t('Only while the main window is closed')} hint={t('With the list on screen, downloads show there')}
            checked={g.progressWindowInBackgroundOnly} onChange={(progressWindowInBackgroundOnly) => set({ progressWindowInBackgroundOnly })} />
        ) : null}
        <SwitchRow title={t('Vandu Pulse notifications')} hint={t('A compact floating notification shows progress and the finished download')}
          checked={g.pulse} onChange={(pulse) => set({ pulse })} />
        <SwitchRow title={t('Show the completion dialog')} checked={g.showCompletionDialog}
          onChange={(showCompletionDialog) => set({ showCompletionDialog })} />
      </SettingsGroup>
      <SettingsGroup title={t('Deleting')}>
        <SwitchRow title={t('Confirm before deleting')} checked={g.confirmDelete} onChange={(confirmDelete) => set({ confirmDelete })} />
        <SwitchRow title={t('Use the trash')} hint={t('Deleted downloads can be restored until you empty the trash')}
          checked={g.useTrash} onChange={(useTrash) => set({ useTrash })} />
        <SwitchRow title={t('Remove downloads whose files were deleted')}
          hint={t('Finished downloads leave the list once their file is gone from the computer')}
          checked={g.removeDeletedFiles} onChange={(on) => void changeRemoveDeleted(on)} />
      </SettingsGroup>
      <SettingsGroup title={t('Clipboard')}>
        <SwitchRow title={t('Watch the clipboard for links')} checked={settings.clipboard.monitor}
          onChange={(monitor) => void save('clipboard', { monitor })} />
        <SwitchRow title={t('Ask before adding copied links')} hint={t('Off = copied links go straight into the list, to start whenever you want')}
          checked={settings.clipboard.ask} onChange={(ask) => void save('clipboard', { ask })} />
      </SettingsGroup>
    </>
  );
}
