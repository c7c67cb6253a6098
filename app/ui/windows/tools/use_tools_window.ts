// The tools window's live state: the files (tool_files.ts), the job list, the converter's
// download, the requests that re-target the window and the files dragged onto it (file_drops.ts).

import { useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import { mediaInspect, mediaJobs, mediaPlan, toolStatus } from '../../shell/bridge/commands';
import { onAppEvent, onCoreEvent } from '../../shell/bridge/client';
import { after } from '../../shell/clock';
import type { MediaJob, ToolsProgress } from '../../shell/records/generated';
import type { ToolsRequest, ToolsTab } from '../../shell/route';
import { toast } from '../../shell/stores/toast_store';
import { errorText } from '../../shell/bridge/reply';
import { t } from '../../texts';
import { followFileDrops } from './file_drops';
import { ToolFiles } from './tool_files';

export type FetchProgress = { downloaded: number; total: number | null };

const requestPaths = (request: ToolsRequest): string[] =>
  Array.isArray(request.paths) ? request.paths.filter((p): p is string => typeof p === 'string') : [];

export function useToolsWindow(request: ToolsRequest, onPreset: (preset: string) => void) {
  const files = useMemo(() => new ToolFiles({
    inspect: mediaInspect,
    plan: mediaPlan,
    onInspectFailed: (error) => toast(t('Could not read the files'), { kind: 'error', body: errorText(error) }),
    setTimer: after,
  }), []);
  const state = useSyncExternalStore(files.subscribe, files.snapshot);
  const [tab, setTab] = useState<ToolsTab>(request.tab);
  const [jobs, setJobs] = useState<MediaJob[]>([]);
  const [fetch, setFetch] = useState<FetchProgress | null>(null);
  const [converterMissing, setConverterMissing] = useState(false);
  const [dragging, setDragging] = useState(false);

  useEffect(() => {
    const paths = requestPaths(request);
    if (paths.length > 0) void files.load(paths, true);
    const stops: Promise<() => void>[] = [
      onAppEvent<ToolsRequest>('tools-request', (next) => {
        setTab(next.tab === 'shrink' ? 'shrink' : 'convert');
        if (typeof next.preset === 'string') onPreset(next.preset);
        const more = requestPaths(next);
        if (more.length > 0) void files.load(more, true);
      }),
      followFileDrops({ setDragging, addPaths: (paths) => void files.load(paths, false) }),
      onCoreEvent((event) => {
        if (event.type === 'mediaJob') {
          const job = event.payload;
          setJobs((list) => (list.some((j) => j.id === job.id) ? list.map((j) => (j.id === job.id ? job : j)) : [...list, job]));
          if (job.state === 'running' || job.state === 'failed') {
            setConverterMissing(false);
            setFetch(null);
          }
        } else if (event.type === 'toolsProgress') {
          const p: ToolsProgress = event.payload;
          if (p.tool !== 'ffmpeg') return;
          setFetch(p.total !== null && p.downloaded >= p.total ? null : { downloaded: p.downloaded, total: p.total });
        }
      }),
    ];
    mediaJobs().then(setJobs, () => {});
    toolStatus().then((s) => { if (s) setConverterMissing(s.ffmpeg.path === null || s.ffprobe.path === null); }, () => {});
    return () => stops.forEach((stop) => void stop.then((f) => f()));
    // The request is the route's, read once when the window opens.
  }, []);

  return { files, state, tab, setTab, jobs, setJobs, fetch, converterMissing, dragging };
}
