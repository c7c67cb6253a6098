// Commands of media jobs, the grabber, video tools, browser integration, sounds, updates, the
// phone relay and the account.

import type { GrabberProject } from '../../records/provisional';
import { invoke } from '../client';

export const mediaInspect = (paths: readonly string[]) => invoke<unknown[]>('media_inspect', { paths });
export const mediaPlan = (files: readonly unknown[], targetBytes: number) => invoke<unknown[]>('media_plan', { files, targetBytes });
export const mediaStart = (request: object) => invoke<unknown[]>('media_start', { request });
export const mediaCancel = (id: string) => invoke<null>('media_cancel', { id });
export const mediaJobs = () => invoke<unknown[]>('media_jobs');
export const mediaClear = () => invoke<unknown[]>('media_clear');

export const grabberProjects = () => invoke<GrabberProject[]>('grabber_projects');
export const startGrabber = (projectId: string | null, name: string, config: object) =>
  invoke<GrabberProject>('start_grabber', { projectId, name, config });
export const stopGrabber = (projectId: string) => invoke<null>('stop_grabber', { projectId });
export const deleteGrabberProject = (projectId: string) => invoke<null>('delete_grabber_project', { projectId });
export const downloadGrabbed = (projectId: string, urls: readonly string[], saveDir: string | null, keepStructure: boolean) =>
  invoke<number>('download_grabbed', { projectId, urls, saveDir, keepStructure });

export const toolStatus = () => invoke<unknown>('tool_status');
export const ensureTools = () => invoke<unknown>('ensure_tools');
export const updateYtdlp = () => invoke<unknown>('update_ytdlp');

export const integrationStatus = () => invoke<unknown>('integration_status');
export const repairIntegration = () => invoke<unknown>('repair_integration');
export const extensionDir = () => invoke<string | null>('extension_dir');
export const extensionFolder = (firefox: boolean) => invoke<string | null>('extension_folder', { firefox });
export const openBrowser = (browser: string) => invoke<null>('open_browser', { browser });
export const openExtensionStore = (browser: string) => invoke<null>('open_extension_store', { browser });

export const playSound = (kind: string, completeSound: string | null = null) => invoke<null>('play_sound', { kind, completeSound });
export const readSoundFile = (path: string) => invoke<ArrayBuffer>('read_sound_file', { path });

export const checkUpdate = () => invoke<unknown>('check_update');
export const listUpdates = () => invoke<unknown>('list_updates');
export const updateConfig = () => invoke<unknown>('update_config');
export const installUpdate = (version: string | null = null) => invoke<null>('install_update', { version });
export const setUpdateConfig = (config: object) => invoke<null>('set_update_config', config);

export const relaySnapshot = () => invoke<unknown>('relay_snapshot');
export const relayCommand = (command: unknown) => invoke<null>('relay_command', { command });

export const accountSignIn = (email: string, password: string) => invoke<unknown>('account_sign_in', { email, password });
export const accountSignUp = (email: string, password: string) => invoke<unknown>('account_sign_up', { email, password });
export const accountRecover = (email: string) => invoke<null>('account_recover', { email });
export const accountOauth = (provider: string) => invoke<null>('account_oauth', { provider });
export const accountSignOut = () => invoke<unknown>('account_sign_out');
export const accountProfile = () => invoke<unknown>('account_profile');
