// The grabber sheet's commands and stores as the window has them.

import * as commands from '../../shell/bridge/commands';
import type { GrabberProject } from '../../shell/records/generated';
import { itemStore } from '../../shell/stores/item_store';
import { toast, toastOnError } from '../../shell/stores/toast_store';
import { uiStore } from '../../shell/stores/ui_store';
import type { GrabberDeps } from './grabber_actions';

export const windowGrabberDeps: GrabberDeps = {
  startGrabber: (projectId, name, config) => commands.startGrabber(projectId, name, config),
  grabberProjects: () => commands.grabberProjects(),
  downloadGrabbed: (projectId, urls, saveDir, keepStructure) => commands.downloadGrabbed(projectId, urls, saveDir, keepStructure),
  toastOnError,
  toast: (title, options) => void toast(title, options),
  setProjects: (projects: GrabberProject[]) => itemStore.setState({ grabberProjects: projects }),
  showProject: (projectId) => itemStore.getState().setView({ kind: 'grabber', id: projectId }),
  closeSheet: () => uiStore.getState().openSheet(null),
};
