// The host's native pickers; a cancelled or failed pick gives null.

import { invoke } from './bridge/client';

export const pickerCommands = { folder: 'plugin:dialog|pick_folder' } as const;

// One folder, starting at the default path.
export const pickFolder = (defaultPath: string | null = null): Promise<string | null> =>
  invoke<string | null>(pickerCommands.folder, { defaultPath }).then(
    (path) => (typeof path === 'string' && path !== '' ? path : null),
    () => null,
  );
