// The relay's speed capsule: the phone and its link, the live total while closed, Pause or
// Resume, the relay switch and the open/close button (kept under `vandu.relayPanel`); opened, the
// PC and phone share, the four speeds, the peak and the last error.

import { useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { speedValueText, useRelayState, useSpeed, type RelayCommand, type RelaySnapshot } from '../../shell/speed';
import { t } from '../../texts';
import { isLinked, shownLinkState } from './relay_labels';
import { STILL_BPS, textOf } from './relay_model';
import { relayPanelOpen, storeRelayPanelOpen } from './relay_panel_fold';

export interface RelayPanelProps {
  snap: RelaySnapshot;
  available: boolean;
  busy: boolean;
  run(command: RelayCommand): void;
}

function Stat({ name, value, hint }: { name: string; value: number | null; hint: boolean }) {
  const text = speedValueText(value, true);
  const missing = text === '—';
  return (
    <div className={`relay-stat${(value ?? 0) > STILL_BPS ? ' relay-stat--active' : ''}`} data-stat="">
      <span className="relay-stat__name">{name}</span>
      <strong className="relay-stat__value">{text}</strong>
      {missing && hint ? <span className="relay-stat__hint">{t('Nothing to measure right now')}</span> : null}
    </div>
  );
}

export function RelayPanel({ snap, available, busy, run }: RelayPanelProps) {
  const [open, setOpen] = useState(relayPanelOpen);
  const relay = useSpeed((s) => s.relay);
  const combined = useSpeed((s) => s.combined);
  const pc = useSpeed((s) => s.pc);
  const phone = useSpeed((s) => s.phone);
  const usb = useSpeed((s) => s.usb);
  const peak = useSpeed((s) => s.peak);
  const lastError = useRelayState((s) => s.lastError);
  const state = shownLinkState(snap.link, available);
  const linked = available && isLinked(snap.link);
  const toggle = () => {
    storeRelayPanelOpen(!open);
    setOpen(!open);
  };
  const foldLabel = open ? t('Collapse') : t('Expand');
  const both = (pc ?? 0) + (phone ?? 0);
  const error = lastError ?? snap.error;
  return (
    <section className={`relay-panel${open ? ' relay-panel--open' : ''}`} data-part="relay-panel" data-open={open ? 'true' : 'false'}>
      <div className="relay-panel__capsule">
        <span className="relay-panel__bolt"><Icon name="bolt" size={16} /></span>
        <span className="relay-panel__who">
          <strong className="relay-panel__name">{textOf(snap.device?.name) ?? t('Relay')}</strong>
          <span className={`relay-panel__state relay-tone--${state.tone}`}>
            <span className="relay-pill__dot" aria-hidden="true" /> {state.label}
          </span>
        </span>
        {!open && relay ? <strong className="relay-panel__total" data-total="">{speedValueText(combined)}</strong> : null}
        <span className="relay-panel__actions">
          {snap.enabled && (snap.link === 'downloading' || snap.link === 'paused') ? (
            snap.link === 'paused'
              ? <button type="button" className="button" disabled={busy} onClick={() => run('resume')}>{t('Resume')}</button>
              : <button type="button" className="button" disabled={busy} onClick={() => run('pause')}>{t('Pause')}</button>
          ) : null}
          {snap.enabled
            ? <button type="button" className="button" disabled={busy} onClick={() => run('disable')}>{t('Disable Relay')}</button>
            : (
              <button type="button" className="button button--primary" disabled={busy || !linked}
                data-tip={linked ? undefined : t('Pair a phone first')} onClick={() => run('enable')}>
                {t('Enable Relay')}
              </button>
            )}
          <button type="button" className="icon-button relay-panel__fold" aria-label={foldLabel} data-tip={foldLabel}
            aria-expanded={open} onClick={toggle}>
            <Icon name={open ? 'chevron-up' : 'chevron-down'} size={14} />
          </button>
        </span>
      </div>
      {open ? (
        <div className="relay-panel__body">
          {relay && both > 0 ? (
            <div className="relay-share" role="img" aria-label={t('PC and phone share of the internet speed')}>
              <span className="relay-share__pc" style={{ width: `${((pc ?? 0) / both) * 100}%` }} />
              <span className="relay-share__phone" style={{ width: `${((phone ?? 0) / both) * 100}%` }} />
            </div>
          ) : null}
          <div className="relay-stats">
            <Stat name={t('Total speed')} value={relay ? combined : null} hint={available} />
            <Stat name={t('PC download')} value={relay ? pc : null} hint={available} />
            <Stat name={t('Phone download')} value={relay ? phone : null} hint={available} />
            <Stat name={t('USB transfer')} value={relay ? usb : null} hint={false} />
          </div>
          {relay && peak > 0 ? <p className="relay-panel__peak">{t('peak')} <strong>{speedValueText(peak)}</strong></p> : null}
          {error ? <p className="relay-note relay-note--bad" data-note="error">{error}</p> : null}
        </div>
      ) : null}
    </section>
  );
}
