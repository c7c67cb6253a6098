// The frame of a window whose view is not built yet: the window frame with the route's name.

import { WindowFrame } from './frame/WindowFrame';

export function PlaceholderFrame({ name, detail }: { name: string; detail?: string }) {
  return (
    <div className="placeholder-frame" data-view={name}>
      <WindowFrame kind={name} title={name}>
        {detail ? <p className="placeholder-frame__detail">{detail}</p> : null}
      </WindowFrame>
    </div>
  );
}
