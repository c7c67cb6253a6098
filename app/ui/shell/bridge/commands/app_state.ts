// Commands of the application state and settings.

import { call, type Args } from '../client';

export const bootstrap = () => call('bootstrap');
export const updateSettings = (patch: Args<'update_settings'>['patch']) => call('update_settings', { patch });
export const toggleSpeedLimiter = () => call('toggle_speed_limiter');
export const nativeMaterial = () => call('native_material');
export const systemProfile = () => call('system_profile');
export const mainWindowStartsVisible = () => call('main_window_starts_visible');
export const appRunId = () => call('app_run_id');
export const setUiLanguage = (language: string) => call('set_ui_language', { language });
export const removeDeletedFiles = () => call('remove_deleted_files');
export const setAutostart = (enabled: boolean) => call('set_autostart', { enabled });
export const quit = () => call('quit_app');
export const freeSpace = (path: string) => call('free_space', { path });
export const pathExists = (path: string) => call('path_exists', { path });
export const exportList = (path: string) => call('export_list', { path });
export const importList = (path: string) => call('import_list', { path });
export const exportSettings = (path: string) => call('export_settings', { path });
export const importSettings = (path: string) => call('import_settings', { path });
export const exportDiagnostics = (path: string) => call('export_diagnostics', { path });
