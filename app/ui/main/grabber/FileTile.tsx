// A found file's type tile: its extension on the tint of its file type.

import { fileExtension, fileIcon } from '../../texts';

export function FileTile({ fileName }: { fileName: string }) {
  const { icon, tint } = fileIcon({ kind: 'http', fileName, category: '' });
  return (
    <span className="grab-tile" data-icon={icon} style={{ ['--tile-tint' as string]: `var(${tint})` }} aria-hidden="true">
      {fileExtension(fileName).slice(0, 4) || '•'}
    </span>
  );
}
