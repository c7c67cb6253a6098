// The main window's caption, floating above the page: a drag strip and the buttons Minimize,
// Maximize or Restore (by the current state) and Close to tray, grouped as "Window".

import { useEffect, useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { close, dragRegion, minimize, toggleMaximize } from '../../shell/window_controls';
import { t } from '../../texts';
import { followWindowState } from './window_steps';

export function WindowCaption() {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => followWindowState(setMaximized), []);
  const size = maximized ? t('Restore') : t('Maximize');
  return (
    <div className="caption" data-region="caption">
      <div className="caption__drag" {...dragRegion} onDoubleClick={() => void toggleMaximize()} />
      <div className="caption__buttons" role="group" aria-label={t('Window')}>
        <button type="button" className="caption__button" aria-label={t('Minimize')} data-tip={t('Minimize')} onClick={() => void minimize()}>
          <Icon name="minimize" size={14} />
        </button>
        <button type="button" className="caption__button" aria-label={size} data-tip={size} onClick={() => void toggleMaximize()}>
          <Icon name={maximized ? 'restore-window' : 'maximize'} size={13} />
        </button>
        <button type="button" className="caption__button caption__button--close" aria-label={t('Close to tray')} data-tip={t('Close to tray')}
          onClick={() => void close()}>
          <Icon name="close" size={14} />
        </button>
      </div>
    </div>
  );
}
