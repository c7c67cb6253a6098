// The plain frame of a window whose view is not built yet: the route's name and a Close button.

import { closeWindow } from './window_controls';

export function PlaceholderFrame({ name, detail }: { name: string; detail?: string }) {
  return (
    <div className="placeholder-frame" data-view={name}>
      <header className="placeholder-frame__bar">
        <h1 className="placeholder-frame__title">{name}</h1>
        <button type="button" className="placeholder-frame__close" onClick={() => void closeWindow().catch(() => {})}>
          Close
        </button>
      </header>
      {detail ? <p className="placeholder-frame__detail">{detail}</p> : null}
    </div>
  );
}
