// The main window's Phone Relay pane: the header, the relay's sign-in card or why it is
// unavailable, the phone's connection and the network side by side, the speed capsule, and one
// card per relay download. It polls the relay quickly while shown.

import { useRef, type CSSProperties, type ReactNode } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { isAvailable, useRelayPolling, useRelayState, useSpeed, type RelayCommand } from '../../shell/speed';
import { useSpeedContext } from '../../shell/speed/speed_hooks';
import { uiStore } from '../../shell/stores/ui_store';
import { t } from '../../texts';
import { RelaySignInCard } from '../account';
import { NetworkCard, type LaneSpeeds } from './NetworkCard';
import { PhoneConnectionCard } from './PhoneConnectionCard';
import { RelayDownloadCard } from './RelayDownloadCard';
import { RelayPanel } from './RelayPanel';
import { useMoveIntoPlace } from './use_move_into_place';
import './relay.css';

function Enter({ step, children }: { step: number; children: ReactNode }) {
  return <div className="relay-enter" style={{ '--step': step } as CSSProperties}>{children}</div>;
}

function useLaneSpeeds(): LaneSpeeds {
  const relay = useSpeed((s) => s.relay);
  const pc = useSpeed((s) => s.pc);
  const phone = useSpeed((s) => s.phone);
  const usb = useSpeed((s) => s.usb);
  const speeds = useRelayState((s) => s.snap.speeds);
  return relay ? { pc, phone, usb } : { pc: speeds.pc, phone: speeds.phoneMobile, usb: speeds.phoneUsb };
}

export function RelayPane() {
  useRelayPolling(true, true);
  const { relay } = useSpeedContext();
  const snap = useRelayState((s) => s.snap);
  const busy = useRelayState((s) => s.busy !== null);
  const lanes = useLaneSpeeds();
  const list = useRef<HTMLDivElement>(null);
  useMoveIntoPlace(list, snap.downloads.map((d) => d.id).join('\n'));
  const available = isAvailable(snap);
  const run = (command: RelayCommand) => void relay.runRelayCommand(command);
  const signedOut = available && snap.account !== undefined && snap.account !== null && !snap.account.signedIn;
  return (
    <section className="relay-pane" data-region="relay-pane" aria-label={t('Phone Relay')}>
      <div className="relay-pane__scroll">
        <Enter step={0}>
          <header className="relay-pane__header" data-drag-region="">
            <button type="button" className="button relay-pane__back" onClick={() => uiStore.getState().setPane('downloads')}>
              <Icon name="arrow-left" size={14} /> {t('Downloads')}
            </button>
            <div>
              <h2 className="relay-pane__title">{t('Phone Relay')}</h2>
              <p className="relay-pane__lead">{t("Download faster by adding your phone's mobile data as a second connection.")}</p>
            </div>
          </header>
        </Enter>
        {signedOut ? <Enter step={1}><RelaySignInCard /></Enter> : null}
        <div className={`relay-fold${available ? '' : ' relay-fold--open'}`} aria-hidden={available}>
          <div className="relay-fold__inner">
            <div className="relay-card relay-unavailable" data-card="unavailable">
              <Icon name="info" size={18} />
              <p><strong>{t('Relay unavailable')}</strong><br />{available ? '' : snap.sourceDetail ?? ''}</p>
            </div>
          </div>
        </div>
        <Enter step={2}>
          <div className="relay-pane__grid">
            <PhoneConnectionCard snap={snap} available={available} busy={busy} usbSpeed={lanes.usb} run={run} />
            <NetworkCard snap={snap} available={available} busy={busy} speeds={lanes} run={run} />
          </div>
        </Enter>
        <Enter step={3}><RelayPanel snap={snap} available={available} busy={busy} run={run} /></Enter>
        <Enter step={4}>
          <h3 className="relay-pane__heading">{t('Relay downloads')}</h3>
          {snap.downloads.length === 0 ? (
            <div className="relay-card relay-empty" data-card="no-downloads">
              <Icon name="bolt" size={20} />
              <p><strong>{t('No Relay downloads')}</strong><br />{t('When Relay is on, supported downloads are split between this PC and your phone.')}</p>
            </div>
          ) : (
            <div className="relay-downloads" ref={list}>
              {snap.downloads.map((d) => <RelayDownloadCard key={d.id} download={d} />)}
            </div>
          )}
        </Enter>
      </div>
    </section>
  );
}
