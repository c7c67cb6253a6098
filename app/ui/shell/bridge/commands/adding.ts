// Commands that add downloads: captures, batches, videos, torrents and the model hub.

import { call, type Args } from '../client';

// What a page sends of an argument record the back end reads with defaults: a key left out takes
// its default (absent and null are one), so only the keys without one must be given.
type Sent<T, Given extends keyof T> = Partial<T> & Pick<T, Given>;

export const addUrl = (args: Sent<Args<'add_url'>['args'], 'url'>) => call('add_url', { args: args as Args<'add_url'>['args'] });
export const getCapture = (id: string) => call('get_capture', { id });
export const confirmCapture = (decision: Sent<Args<'confirm_capture'>['decision'], 'id'>) => call('confirm_capture', { decision: decision as Args<'confirm_capture'>['decision'] });
export const cancelCapture = (id: string) => call('cancel_capture', { id });
export const reprobeCapture = (id: string, username: string, password: string) =>
  call('reprobe_capture', { id, username, password });
export const zipContents = (id: string) => call('zip_contents', { id });
export const extractZipFile = (id: string, index: number, dir: string) => call('extract_zip_file', { id, index, dir });
export const cancelZipFile = (id: string, index: number) => call('cancel_zip_file', { id, index });
export const batchFromText = (text: string) => call('batch_from_text', { text });
export const batchFromPattern = (pattern: string) => call('batch_from_pattern', { pattern });
export const getBatch = (id: string) => call('get_batch', { id });
export const confirmBatch = (decision: Sent<Args<'confirm_batch'>['decision'], 'id'>) => call('confirm_batch', { decision: decision as Args<'confirm_batch'>['decision'] });
export const cancelBatch = (id: string) => call('cancel_batch', { id });
export const getVideo = (id: string) => call('get_video', { id });
export const openVideoUrl = (url: string) => call('open_video_url', { url });
export const probeVideo = (url: string) => call('probe_video', { url });
export const confirmVideo = (decision: Sent<Args<'confirm_video'>['decision'], never>) =>
  call('confirm_video', { decision: decision as Args<'confirm_video'>['decision'] });
export const cancelVideo = (id: string) => call('cancel_video', { id });
export const addStream = (args: Args<'add_stream'>['args']) => call('add_stream', { args });
export const readTorrentFile = (path: string) => call('read_torrent_file', { path });
export const inspectTorrent = (source: Args<'inspect_torrent'>['source']) => call('inspect_torrent', { source });
export const addTorrent = (args: Sent<Args<'add_torrent'>['args'], 'source' | 'name'>) =>
  call('add_torrent', { args: args as Args<'add_torrent'>['args'] });
export const hfContext = () => call('hf_context');
export const hfRepo = (input: string) => call('hf_repo', { input });
export const hfSearch = (query: string) => call('hf_search', { query });
export const hfPresent = (args: Args<'hf_present'>['args']) => call('hf_present', { args });
export const hfAdd = (args: Args<'hf_add'>['args']) => call('hf_add', { args });
