// A download's picture: its thumbnail (with the length of the video or its part), or the tile of
// its file type (also when the thumbnail does not load). Its classes are `{base}__thumb`, `{base}__duration` and `{base}__tile`, styled by
// the view that shows it.

import { usePagePicture } from './PagePicture';
import type { DownloadItem } from './records/generated';
import { fileExtension, fileIcon, formatDuration } from '../texts';

export function ItemTile({ item, base }: { item: DownloadItem; base: string }) {
  const media = item.media;
  const picture = usePagePicture(media?.thumbnail);
  if (media?.thumbnail && picture.shown) {
    const length = media.section ? media.section.end - media.section.start : media.duration;
    return (
      <span className={`${base}__thumb`}>
        <img src={media.thumbnail} alt="" draggable={false} onError={picture.failed} />
        {length ? <span className={`${base}__duration`}>{formatDuration(length)}</span> : null}
      </span>
    );
  }
  const { icon, tint } = fileIcon(item);
  return (
    <span className={`${base}__tile`} data-icon={icon} style={{ ['--tile-tint' as string]: `var(${tint})` }} aria-hidden="true">
      {fileExtension(item.fileName).slice(0, 4) || '•'}
    </span>
  );
}
