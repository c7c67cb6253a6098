// The video window "Download video" (route `video/<request id>`): a video or playlist found on a
// page, downloaded whole, in part or as MP3, or one of the streams found beside it. Cancel and
// the frame's close forget the request.

import { cancelVideo } from '../shell/bridge/commands';
import { WindowFrame } from '../shell/frame/WindowFrame';
import { useItemStore } from '../shell/stores/item_store';
import type { ViewProps } from '../shell/views';
import { close } from '../shell/window_controls';
import { t } from '../texts';
import { useVideoRequest } from './video/use_video_request';
import { VideoView } from './video/VideoView';
import './add_windows.css';
import './video/video.css';

export default function VideoWindow({ route }: ViewProps) {
  const id = 'id' in route ? route.id : '';
  const preferredHeight = useItemStore((s) => s.settings?.video.preferredHeight);
  const { opened, tool } = useVideoRequest(id, preferredHeight);
  const cancel = () => {
    if (opened.request) void cancelVideo(opened.request.id).catch(() => {});
    void close();
  };
  return (
    <WindowFrame kind="video" className="video" icon="video" title={t('Download video')} onClose={cancel}>
      <VideoView key={opened.opening} opened={opened} tool={tool} onCancel={cancel} onAdded={() => void close()} />
    </WindowFrame>
  );
}
