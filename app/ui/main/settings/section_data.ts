// What a settings page is drawn from, and the change a control sends: one section key holding
// the one changed key, saved at once.

import type { InterfaceStyle } from '../../shell/appearance/interface_style';
import type { Category, JsonObject, Queue, Settings } from '../../shell/records/generated';
import { saveSettings } from '../../shell/settings/save_settings';

// The pages read nothing from the stores themselves, so the same data draws them on screen and
// off screen (for the search).
export type SectionData = {
  settings: Settings;
  queues: readonly Queue[];
  categories: readonly Category[];
  style: InterfaceStyle;
  bottomOpen: boolean;
};

type Sections = Omit<Settings, 'shortcuts' | 'onboardingDone' | 'preferredBrowser' | 'lastSeenVersion'>;

export const patchOf = <S extends keyof Sections>(section: S, change: Partial<Sections[S]>): JsonObject =>
  ({ [section]: change }) as unknown as JsonObject;

/** Saves one change without waiting; the answer is the saved Settings, or nothing on failure. */
export const save = <S extends keyof Sections>(section: S, change: Partial<Sections[S]>) =>
  saveSettings(patchOf(section, change));
