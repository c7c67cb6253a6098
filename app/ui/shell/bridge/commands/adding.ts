// Commands that add downloads: captures, batches, videos, torrents and the model hub.

import type { DownloadItem } from '../../records/provisional';
import { invoke } from '../client';

export const addUrl = (args: { url: string; username?: string; password?: string }) => invoke<unknown>('add_url', { args });
export const getCapture = (id: string) => invoke<unknown>('get_capture', { id });
export const confirmCapture = (decision: object) => invoke<DownloadItem>('confirm_capture', { decision });
export const cancelCapture = (id: string) => invoke<null>('cancel_capture', { id });
export const reprobeCapture = (id: string, username: string, password: string) =>
  invoke<null>('reprobe_capture', { id, username, password });
export const zipContents = (id: string) => invoke<unknown[]>('zip_contents', { id });
export const extractZipFile = (id: string, index: number, dir: string) => invoke<string>('extract_zip_file', { id, index, dir });
export const cancelZipFile = (id: string, index: number) => invoke<null>('cancel_zip_file', { id, index });
export const batchFromText = (text: string) => invoke<unknown>('batch_from_text', { text });
export const batchFromPattern = (pattern: string) => invoke<unknown>('batch_from_pattern', { pattern });
export const getBatch = (id: string) => invoke<unknown>('get_batch', { id });
export const confirmBatch = (decision: object) => invoke<null>('confirm_batch', { decision });
export const cancelBatch = (id: string) => invoke<null>('cancel_batch', { id });
export const getVideo = (id: string) => invoke<unknown>('get_video', { id });
export const openVideoUrl = (url: string) => invoke<unknown>('open_video_url', { url });
export const probeVideo = (url: string) => invoke<unknown>('probe_video', { url });
export const confirmVideo = (decision: object) => invoke<null>('confirm_video', { decision });
export const cancelVideo = (id: string) => invoke<null>('cancel_video', { id });
export const addStream = (args: { stream: unknown; pageUrl: string | null; title: string | null }) =>
  invoke<DownloadItem>('add_stream', { args });
export const readTorrentFile = (path: string) => invoke<{ type: string; value: string }>('read_torrent_file', { path });
export const inspectTorrent = (source: { type: string; value: string }) => invoke<unknown>('inspect_torrent', { source });
export const addTorrent = (args: object) => invoke<DownloadItem>('add_torrent', { args });
export const hfContext = () => invoke<unknown>('hf_context');
export const hfRepo = (input: string) => invoke<unknown>('hf_repo', { input });
export const hfSearch = (query: string) => invoke<unknown>('hf_search', { query });
export const hfPresent = (args: object) => invoke<unknown>('hf_present', { args });
export const hfAdd = (args: object) => invoke<unknown>('hf_add', { args });
