// Commands of media jobs, the grabber, video tools, browser integration, sounds, updates, the
// phone relay and the account.

import { call, type Args } from '../client';

export const mediaInspect = (paths: string[]) => call('media_inspect', { paths });
export const mediaPlan = (files: Args<'media_plan'>['files'], targetBytes: number) => call('media_plan', { files, targetBytes });
export const mediaStart = (request: Args<'media_start'>['request']) => call('media_start', { request });
export const mediaCancel = (id: Args<'media_cancel'>['id']) => call('media_cancel', { id });
export const mediaJobs = () => call('media_jobs');
export const mediaClear = () => call('media_clear');

export const grabberProjects = () => call('grabber_projects');
export const startGrabber = (projectId: string | null, name: string, config: Args<'start_grabber'>['config']) =>
  call('start_grabber', { projectId, name, config });
export const stopGrabber = (projectId: string) => call('stop_grabber', { projectId });
export const deleteGrabberProject = (projectId: string) => call('delete_grabber_project', { projectId });
export const downloadGrabbed = (projectId: string, urls: string[], saveDir: string | null, keepStructure: boolean) =>
  call('download_grabbed', { projectId, urls, saveDir, keepStructure });

export const toolStatus = () => call('tool_status');
export const ensureTools = () => call('ensure_tools');
export const updateYtdlp = () => call('update_ytdlp');

export const integrationStatus = () => call('integration_status');
export const repairIntegration = () => call('repair_integration');
export const extensionDir = () => call('extension_dir');
export const extensionFolder = (firefox: boolean) => call('extension_folder', { firefox });
export const openBrowser = (browser: string) => call('open_browser', { browser });
export const openExtensionStore = (browser: string) => call('open_extension_store', { browser });

export const playSound = (kind: string, completeSound: string | null = null) => call('play_sound', { kind, completeSound });
export const readSoundFile = (path: string) => call('read_sound_file', { path });

export const checkUpdate = () => call('check_update');
export const listUpdates = () => call('list_updates');
export const updateConfig = () => call('update_config');
export const installUpdate = (version: string | null = null) => call('install_update', { version });
export const setUpdateConfig = (config: Args<'set_update_config'>) => call('set_update_config', config);

export const relaySnapshot = () => call('relay_snapshot');
export const relayCommand = (command: Args<'relay_command'>['command']) => call('relay_command', { command });

export const accountSignIn = (email: string, password: string) => call('account_sign_in', { email, password });
export const accountSignUp = (email: string, password: string) => call('account_sign_up', { email, password });
export const accountRecover = (email: string) => call('account_recover', { email });
export const accountOauth = (provider: string) => call('account_oauth', { provider });
export const accountSignOut = () => call('account_sign_out');
export const accountProfile = () => call('account_profile');
