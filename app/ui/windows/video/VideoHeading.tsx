// The video window's heading: the thumbnail (shimmering while the page is read), the title, and
// what the probe says of the video or playlist; while loading, the loading line.

import { Icon } from '../../assets/icons/Icon';
import type { PendingVideo, Probe, ToolsProgress } from '../../shell/records/generated';
import { formatDuration, t, urlHost } from '../../texts';
import { PagePicture } from '../../shell/PagePicture';
import { toolLine } from './video_decision';
import { isLive } from './video_part';

function metaLine(probe: Probe | null, pageUrl: string): string {
  const host = urlHost(pageUrl);
  if (probe?.kind === 'playlist') return t('Playlist · {count} videos', { count: probe.entries.length });
  if (probe?.kind !== 'video') return host;
  return [probe.uploader || probe.channel || '', isLive(probe) ? t('Live') : '', host].filter((part) => part !== '').join(' · ');
}

export function VideoHeading({ request, probe, title, loading, tool }: {
  request: PendingVideo | null; probe: Probe | null; title: string; loading: boolean; tool: ToolsProgress | null;
}) {
  const video = probe?.kind === 'video' ? probe : null;
  return (
    <header className="video-heading">
      <div className={`video-thumb${loading ? ' video-thumb--loading' : ''}`}>
        <PagePicture src={video?.thumbnail} fallback={loading ? null : <Icon name={probe?.kind === 'playlist' ? 'list' : 'video'} size={22} />} />
        {video && video.duration !== null && !isLive(probe) ? <span className="video-thumb__time" dir="ltr">{formatDuration(video.duration)}</span> : null}
      </div>
      <div className="video-heading__main">
        <strong className="video-heading__title">{title}</strong>
        {loading ? (
          <span className="video-heading__loading" role="status">
            <Icon name="spinner" size={13} className="icon--spin" />
            <span>{tool ? toolLine(tool) : t('Reading available formats…')}</span>
          </span>
        ) : request ? <span className="video-heading__meta">{metaLine(probe, request.pageUrl)}</span> : null}
      </div>
    </header>
  );
}

export function VideoBanner({ error, pageRead }: { error: string; pageRead: boolean }) {
  return (
    <div className="video-banner" role="alert">
      <Icon name="warning" size={16} className="video-banner__icon" />
      <div className="video-banner__text">
        {pageRead ? <strong>{t('Couldn’t read this page’s formats')}</strong> : null}
        <span>{error}</span>
      </div>
    </div>
  );
}
