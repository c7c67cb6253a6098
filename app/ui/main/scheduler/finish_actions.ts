// The finish actions in the order the scheduler offers them, with their icons and labels.

import type { PostAction } from '../../shell/records/generated';
import { markText } from '../../texts';

export const FINISH_ACTIONS: readonly { type: PostAction['type']; icon: string; label: string }[] = [
  { type: 'none', icon: 'minus', label: markText('Do nothing') },
  { type: 'sound', icon: 'sound', label: markText('Play sound') },
  { type: 'exit', icon: 'close', label: markText('Exit Vandu') },
  { type: 'sleep', icon: 'sleep', label: markText('Sleep') },
  { type: 'hibernate', icon: 'moon', label: markText('Hibernate') },
  { type: 'shutdown', icon: 'power', label: markText('Shut down') },
  { type: 'lock', icon: 'lock', label: markText('Lock screen') },
  { type: 'command', icon: 'external', label: markText('Run command') },
];
