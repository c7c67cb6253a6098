// The user-facing text of every media problem.

import type { MediaProblem, Target } from '../records/generated';
import { t } from '../../texts';
import { mbText } from './presets';

/** What the caller knows of the job or file: its target, or the size it aimed under. */
export interface ProblemContext {
  target?: Target | null;
  sizeBytes?: number | null;
}

export function problemText(problem: MediaProblem | null, context: ProblemContext = {}): string {
  switch (problem ?? 'failed') {
    case 'unreadable': return t('The converter can’t read this file.');
    case 'heic': return t('This HEIC photo can’t be read by the converter.');
    case 'noAudio': return t('This video has no sound.');
    case 'tooLong':
      return context.target === 'gif'
        ? t('GIF is for short clips: this video is longer than a minute.')
        : t('Too long for this size: it would be unwatchable. Pick a bigger size.');
    case 'alreadySmall':
      return context.sizeBytes !== undefined && context.sizeBytes !== null
        ? t('Already under {size}: nothing to do.', { size: mbText(context.sizeBytes) })
        : t('Already small enough: nothing to do.');
    case 'overTarget': return t('Couldn’t get it under the size. Try a bigger size.');
    case 'noSpace': return t('The disk is full.');
    case 'access': return t('Vandu can’t save next to the original (no permission).');
    case 'missing': return t('The file isn’t there any more.');
    case 'encoder': return t('This converter can’t make this format.');
    case 'converter': return t('The converter (FFmpeg) couldn’t be downloaded. Check the connection and try again.');
    case 'failed': return t('The conversion didn’t work.');
  }
}
