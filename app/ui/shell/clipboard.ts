// The system clipboard through the back end; a failure gives false or an empty text.

import { invoke } from './bridge/client';

export const clipboardWrite = (text: string): Promise<boolean> =>
  invoke('clipboard_write', { text }).then(() => true, () => false);

export const clipboardRead = (): Promise<string> =>
  invoke<string>('clipboard_read').then((text) => (typeof text === 'string' ? text : ''), () => '');
