// The video window's opening: the pending request (`get_video`), then its page's probe
// (`probe_video`) with the first choices made; and the video tool download reported meanwhile
// (`toolsProgress`). It runs again when the request id or the preferred height changes.

import { useEffect, useState } from 'react';
import { onCoreEvent } from '../../shell/bridge/client';
import { getVideo, probeVideo } from '../../shell/bridge/commands';
import { errorText } from '../../shell/bridge/reply';
import type { PendingVideo, Probe, ToolsProgress } from '../../shell/records/generated';
import { toastOnError } from '../../shell/stores/toast_store';
import { t } from '../../texts';
import { openedPlaylistQuality, openedVideoChoice, type Format } from './video_choices';
import { toolAfter } from './video_decision';

export type Opened = {
  request: PendingVideo | null;
  probe: Probe | null;
  error: string;
  // The first choices of this opening: the quality, the format and the selected entries.
  quality: string;
  format: Format;
  selected: ReadonlySet<string>;
  // Counts the openings, so the window's choices start again with each.
  opening: number;
};

const EMPTY: Opened = { request: null, probe: null, error: '', quality: '', format: 'mp4', selected: new Set(), opening: 0 };

export function useVideoRequest(id: string, preferredHeight: number | undefined): { opened: Opened; tool: ToolsProgress | null } {
  const [opened, setOpened] = useState<Opened>(EMPTY);
  const [tool, setTool] = useState<ToolsProgress | null>(null);

  useEffect(() => {
    let live = true;
    let unlisten: (() => void) | undefined;
    void onCoreEvent((event) => {
      if (live && event.type === 'toolsProgress') setTool(toolAfter(event.payload));
    }).then((stop) => (live ? (unlisten = stop) : stop()));
    return () => {
      live = false;
      unlisten?.();
    };
  }, []);

  useEffect(() => {
    let live = true;
    setOpened((held) => ({ ...EMPTY, opening: held.opening + 1 }));
    const fail = (error: string, request: PendingVideo | null = null) =>
      live && setOpened((held) => ({ ...EMPTY, request, error, opening: held.opening + 1 }));
    void (async () => {
      const request = await toastOnError(getVideo(id), t('Could not load the video'));
      if (!live) return;
      if (!request) return fail(t('This video request is no longer available.'));
      setOpened((held) => ({ ...held, request }));
      let probe: Probe;
      try {
        probe = (await probeVideo(request.pageUrl)) as unknown as Probe;
      } catch (failure) {
        return fail(errorText(failure), request);
      }
      if (!live) return;
      const first = probe.kind === 'playlist'
        ? { quality: openedPlaylistQuality(preferredHeight), format: 'mp4' as const, selected: new Set(probe.entries.map((e) => e.url)) }
        : { ...openedVideoChoice(probe.choices, preferredHeight, request.preselected), selected: new Set<string>() };
      setOpened((held) => ({ ...EMPTY, request, probe, ...first, opening: held.opening + 1 }));
    })();
    return () => {
      live = false;
    };
  }, [id, preferredHeight]);

  return { opened, tool };
}
