// Pictures that pages of other sites name (video thumbnails): the program's pages load none from
// elsewhere, so one that does not load gives way to the view's fallback instead of a broken picture.

import { useState, type ReactNode } from 'react';

/** Whether the picture at `src` is to be shown, and the handler its `<img>` reports a failed load to. */
export function usePagePicture(src: string | null | undefined): { shown: boolean; failed: () => void } {
  const [failedSrc, setFailedSrc] = useState<string | null>(null);
  return { shown: !!src && failedSrc !== src, failed: () => setFailedSrc(src ?? null) };
}

export function PagePicture({ src, className, fallback }: { src: string | null | undefined; className?: string; fallback: ReactNode }) {
  const { shown, failed } = usePagePicture(src);
  return shown ? <img className={className} src={src!} alt="" draggable={false} onError={failed} /> : <>{fallback}</>;
}
