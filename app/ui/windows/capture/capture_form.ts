// The capture window's values: what the user may change, with the flags that keep what the user
// set from the back end's later proposals, and the decision sent from them.

import type { CaptureDecision, PendingCapture, StartMode } from '../../shell/records/generated';
import { emptyTarget, proposeFolder, type SaveTarget } from '../../shell/add/save_target';

export type ConflictChoice = 'rename' | 'overwrite';

export interface CaptureForm {
  fileName: string;
  nameSet: boolean;
  target: SaveTarget;
  categorySet: boolean;
  description: string;
}

export const emptyForm: CaptureForm = { fileName: '', nameSet: false, target: emptyTarget, categorySet: false, description: '' };

// A capture from `get_capture` or `captureUpdated` proposes its name, category, folder and
// description; each is taken only where the user has not set it (a description only while empty).
export function takeIn(form: CaptureForm, capture: PendingCapture): CaptureForm {
  let target = proposeFolder(form.target, capture.saveDir);
  if (!form.categorySet) target = { ...target, category: capture.category };
  return {
    ...form,
    fileName: form.nameSet ? form.fileName : capture.fileName,
    target,
    description: form.description === '' ? capture.description : form.description,
  };
}

export type DecisionExtras = {
  mode: StartMode;
  username: string;
  password: string;
  rememberDir: boolean;
  conflict: ConflictChoice;
  // Whether the window shows that a file is at the chosen target.
  exists: boolean;
};

// The decision for `confirm_capture`: an empty name sends the capture's own, the credentials only
// when typed, the conflict choice only while the window shows that a file is at the chosen target.
export function captureDecision(capture: PendingCapture, form: CaptureForm, extras: DecisionExtras): Partial<CaptureDecision> & { id: string } {
  const decision: Partial<CaptureDecision> & { id: string } = {
    id: capture.id,
    mode: extras.mode,
    fileName: form.fileName.trim() || capture.fileName,
    saveDir: form.target.folder,
    category: form.target.category,
    description: form.description,
    rememberDir: extras.rememberDir,
  };
  if (extras.username !== '') decision.username = extras.username;
  if (extras.password !== '') decision.password = extras.password;
  if (extras.exists) decision.conflict = extras.conflict;
  return decision;
}
