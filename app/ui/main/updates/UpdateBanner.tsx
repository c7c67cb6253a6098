// The update banner at the top of the banner stack: a new version is ready ("Restart & update",
// "Remind me later"), or the install's progress. It owns the automatic checks (on while
// `general.checkUpdates` is, from a fresh 5 s timer each time it mounts or the setting turns on).

import { useEffect } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { useItemStore } from '../../shell/stores/item_store';
import { t } from '../../texts';
import {
  installUpdate, onPageReturn, postponeUpdate, restoreLater, startUpdateChecks, useUpdateStore,
} from './update_store';
import './updates.css';

export function UpdateBanner() {
  const checks = useItemStore((s) => s.settings?.general?.checkUpdates ?? true);
  useEffect(() => (checks ? startUpdateChecks(onPageReturn) : undefined), [checks]);
  useEffect(() => void restoreLater(), []);
  const { info, later, phase, progress, waiting } = useUpdateStore((s) => s);
  if (!info || info.version === later) return <div data-region="update-banner" hidden />;
  const version = info.build && info.channel === 'developer' ? `${info.version} (${info.build})` : info.version;
  if (phase !== 'idle') {
    const percent = Math.floor(progress * 100);
    return (
      <div data-region="update-banner" className="ubanner" data-phase={phase}>
        <span className="ubanner__icon" aria-hidden="true"><Icon name="download" size={14} /></span>
        <span className="ubanner__text">
          <b>{phase === 'installing' ? t('Installing Vandu {version}…', { version: info.version })
            : t('Downloading Vandu {version}… {percent}%', { version: info.version, percent })}</b>{' '}
          {t('Vandu restarts by itself and your downloads continue.')}
          <span className="ubanner__bar" aria-hidden="true"><span style={{ width: `${Math.max(4, progress * 100)}%` }} /></span>
        </span>
      </div>
    );
  }
  return (
    <div data-region="update-banner" className="ubanner" data-phase="ready">
      <span className="ubanner__icon" aria-hidden="true"><Icon name="download" size={14} /></span>
      <span className="ubanner__text">
        <b>{info.channel === 'developer' ? t('Developer build {version} is ready.', { version })
          : t('Vandu {version} is ready.', { version: info.version })}</b>{' '}
        {t('You have {version}.', { version: info.current })}
        {waiting ? <> {t('Installs when your downloads finish.')}</> : null}
      </span>
      {info.canInstall ? (
        <button type="button" className="button button--primary button--sm" onClick={() => void installUpdate()}>
          {t('Restart & update')}
        </button>
      ) : null}
      <button type="button" className="ubanner__close" aria-label={t('Remind me later')} data-tip={t('Later')}
        onClick={() => postponeUpdate(info.version)}>
        <Icon name="x" size={12} />
      </button>
    </div>
  );
}
