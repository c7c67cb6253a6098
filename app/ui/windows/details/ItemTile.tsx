// The item's picture: its thumbnail, or the tile of its file type, as the download list draws it.

import type { DownloadItem } from '../../shell/records/generated';
import { fileExtension, fileIcon, formatDuration } from '../../texts';
import './details_parts.css';

export function ItemTile({ item }: { item: DownloadItem }) {
  const media = item.media;
  if (media?.thumbnail) {
    const length = media.section ? media.section.end - media.section.start : media.duration;
    return (
      <span className="item-tile item-tile--thumb">
        <img src={media.thumbnail} alt="" draggable={false} />
        {length ? <span className="item-tile__duration">{formatDuration(length)}</span> : null}
      </span>
    );
  }
  const { icon, tint } = fileIcon(item);
  return (
    <span className="item-tile" data-icon={icon} style={{ ['--tile-tint' as string]: `var(${tint})` }} aria-hidden="true">
      {fileExtension(item.fileName).slice(0, 4) || '•'}
    </span>
  );
}
