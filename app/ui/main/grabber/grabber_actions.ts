// The grabber sheet's commands: starting a crawl and downloading the chosen files, with their
// toasts and what they change in the stores. The commands and stores come in, so tests hand
// their own.

import type { FoundFile, GrabberConfig, GrabberProject } from '../../shell/records/generated';
import { t } from '../../texts';
import { addedCount, projectName, saveDirArg, selectedUrls } from './grabber_model';

export interface GrabberDeps {
  startGrabber(projectId: string | null, name: string, config: GrabberConfig): Promise<unknown>;
  grabberProjects(): Promise<unknown>;
  downloadGrabbed(projectId: string, urls: string[], saveDir: string | null, keepStructure: boolean): Promise<unknown>;
  // Resolves with undefined after toasting the failure under the title.
  toastOnError<T>(pending: Promise<T>, title?: string): Promise<T | undefined>;
  toast(title: string, options: { kind: 'success'; body?: string }): void;
  setProjects(projects: GrabberProject[]): void;
  showProject(projectId: string): void;
  closeSheet(): void;
}

/** Starts (or restarts) the crawl; the stored project, or undefined after a failure's toast. */
export async function startCrawl(deps: GrabberDeps, projectId: string | null, typedName: string, config: GrabberConfig): Promise<GrabberProject | undefined> {
  const sent = { ...config, startUrl: config.startUrl.trim() };
  const project = await deps.toastOnError(deps.startGrabber(projectId, projectName(typedName, sent.startUrl), sent), t('Could not start the crawl'));
  if (project === undefined) return undefined;
  void refreshProjects(deps);
  return project as GrabberProject;
}

/** The stored projects, put in the store; undefined after a failure's toast. */
export async function refreshProjects(deps: GrabberDeps): Promise<GrabberProject[] | undefined> {
  const projects = await deps.toastOnError(deps.grabberProjects());
  if (projects === undefined) return undefined;
  deps.setProjects(projects as GrabberProject[]);
  return projects as GrabberProject[];
}

/** Adds the selected files; on success toasts, closes the sheet and shows the project's view. */
export async function downloadSelected(deps: GrabberDeps, projectId: string, files: readonly FoundFile[], selection: ReadonlySet<string>,
  saveDir: string, keepStructure: boolean): Promise<boolean> {
  const urls = selectedUrls(files, selection);
  const added = await deps.toastOnError(deps.downloadGrabbed(projectId, urls, saveDirArg(saveDir), keepStructure), t('Could not add the files'));
  if (added === undefined) return false;
  deps.toast(t('{count} downloads added', { count: addedCount(Number(added) || 0, urls.length) }), { kind: 'success' });
  deps.closeSheet();
  deps.showProject(projectId);
  return true;
}
