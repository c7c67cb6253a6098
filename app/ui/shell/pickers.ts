// The host's native pickers; a cancelled or failed pick gives null.

import { invoke } from './bridge/client';
import { dialogCommands } from './bridge/host_commands';

// A file-type filter of a picker: a name and the extensions without dots ("mp4").
export type FileFilter = { name: string; extensions: string[] };

const onePath = (answer: unknown): string | null => {
  const path = Array.isArray(answer) ? answer[0] : answer;
  return typeof path === 'string' && path !== '' ? path : null;
};

const pick = (cmd: string, args: object): Promise<string | null> => invoke(cmd, args).then(onePath, () => null);

// One folder, starting at the default path.
export const pickFolder = (defaultPath: string | null = null): Promise<string | null> =>
  pick(dialogCommands.pickFolder, { defaultPath });

// One existing file of the given types.
export const pickFile = (filters: FileFilter[] = []): Promise<string | null> =>
  pick(dialogCommands.open, { directory: false, multiple: false, filters });

// Several existing files of the given types; none when cancelled or failed.
export const pickFiles = (filters: FileFilter[] = []): Promise<string[]> =>
  invoke(dialogCommands.open, { directory: false, multiple: true, filters }).then(
    (answer) => (Array.isArray(answer) ? answer : [answer]).filter((p): p is string => typeof p === 'string' && p !== ''),
    () => [],
  );

// A path to save to, proposed as the default path.
export const pickSaveFile = (defaultPath: string | null = null, filters: FileFilter[] = []): Promise<string | null> =>
  pick(dialogCommands.save, { defaultPath, filters });
