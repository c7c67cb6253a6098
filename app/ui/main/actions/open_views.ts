// Opening the views that live beside the download list, from the toolbar and the sidebar alike:
// the grabber sheet (a new project, or a stored one) and the model window.

import { openWindow } from '../../shell/bridge/commands';
import { toastOnError } from '../../shell/stores/toast_store';
import { uiStore } from '../../shell/stores/ui_store';

export const openGrabberSheet = (projectId?: string): void =>
  uiStore.getState().openSheet(projectId === undefined ? { kind: 'grabber' } : { kind: 'grabber', projectId });

export const openModelWindow = (): void => void toastOnError(openWindow('model'));
