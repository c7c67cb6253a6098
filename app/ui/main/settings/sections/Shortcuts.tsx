// The page "Keyboard shortcuts": the main window's keys, for display (the main window's global
// shortcuts handle them).

import { SettingRow, SettingsGroup } from '../../../shell/controls';
import { markText, t } from '../../../texts';

export const SHORTCUTS: readonly { keys: string; action: string }[] = [
  { keys: 'Ctrl N', action: markText('Add URL') },
  { keys: 'Ctrl K / Ctrl F', action: markText('Search') },
  { keys: 'Ctrl A', action: markText('Select all') },
  { keys: 'Space', action: markText('Pause / resume selected') },
  { keys: 'Enter', action: markText('Open finished file / details') },
  { keys: 'Delete', action: markText('Delete selected (Shift: with files)') },
  { keys: 'F2', action: markText('Properties') },
  { keys: 'Ctrl C', action: markText('Copy links of selected') },
  { keys: 'Ctrl L', action: markText('Toggle speed limiter') },
  { keys: 'Ctrl ,', action: markText('Settings') },
  { keys: 'Ctrl Shift M', action: markText('Mini window') },
  { keys: '↑ ↓ Home End', action: markText('Move selection (Shift extends)') },
  { keys: 'Esc', action: markText('Close dialog / clear search') },
];

export function ShortcutsSection() {
  return (
    <SettingsGroup>
      {SHORTCUTS.map(({ keys, action }) => (
        <SettingRow key={keys} title={t(action)}>
          <span className="kbds">
            {keys.split(' / ').map((combo) => (
              <span key={combo} className="kbd-combo">
                {combo.split(' ').map((key) => <kbd key={key} className="kbd">{key}</kbd>)}
              </span>
            ))}
          </span>
        </SettingRow>
      ))}
    </SettingsGroup>
  );
}
