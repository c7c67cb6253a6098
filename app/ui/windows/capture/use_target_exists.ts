// Whether a file is where the capture would be saved, following the folder and name the user
// chose: for the capture's own folder and name the back end's `exists`; for any other target the
// answer of `path_exists`, asked 250 ms after the last change (only the newest answer counts; a
// failure counts as no file).

import { useEffect, useState } from 'react';
import { pathExists } from '../../shell/bridge/commands';
import { after } from '../../shell/clock';
import type { PendingCapture } from '../../shell/records/generated';
import { savedPath } from '../../texts';

export const existsDelayMs = 250;

export function useTargetExists(capture: PendingCapture | null, folder: string, name: string): boolean {
  const own = capture !== null && folder === capture.saveDir && name === capture.fileName;
  const target = capture === null || own || folder === '' || name === '' ? null : savedPath(folder, name);
  const [answer, setAnswer] = useState<{ target: string; exists: boolean } | null>(null);
  useEffect(() => {
    if (target === null) return;
    let live = true;
    const cancel = after(existsDelayMs, () => {
      pathExists(target).then(
        (exists) => live && setAnswer({ target, exists: exists === true }),
        () => live && setAnswer({ target, exists: false }),
      );
    });
    return () => {
      live = false;
      cancel();
    };
  }, [target]);
  if (capture === null) return false;
  if (own) return capture.exists;
  return answer !== null && answer.target === target && answer.exists;
}
