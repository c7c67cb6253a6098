// Commands of the application state and settings.

import type { Bootstrap, Settings } from '../../records/provisional';
import { invoke } from '../client';

export const bootstrap = () => invoke<Bootstrap>('bootstrap');
export const updateSettings = (patch: object) => invoke<Settings>('update_settings', { patch });
export const toggleSpeedLimiter = () => invoke<boolean>('toggle_speed_limiter');
export const nativeMaterial = () => invoke<boolean>('native_material');
export const systemProfile = () => invoke<unknown>('system_profile');
export const mainWindowStartsVisible = () => invoke<boolean>('main_window_starts_visible');
export const appRunId = () => invoke<number>('app_run_id');
export const setUiLanguage = (language: string) => invoke<null>('set_ui_language', { language });
export const removeDeletedFiles = () => invoke<null>('remove_deleted_files');
export const setAutostart = (enabled: boolean) => invoke<null>('set_autostart', { enabled });
export const quit = () => invoke<null>('quit_app');
export const freeSpace = (path: string) => invoke<number | null>('free_space', { path });
export const exportList = (path: string) => invoke<null>('export_list', { path });
export const importList = (path: string) => invoke<number>('import_list', { path });
export const exportSettings = (path: string) => invoke<null>('export_settings', { path });
export const importSettings = (path: string) => invoke<Settings>('import_settings', { path });
export const exportDiagnostics = (path: string) => invoke<null>('export_diagnostics', { path });
