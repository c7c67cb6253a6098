// "Network": whether the phone's connection is independent of this PC's, the three lanes (PC,
// phone, USB) with their flows and speeds, the connection rows, the phone's readiness reasons and
// the same-connection warning.

import { Icon } from '../../assets/icons/Icon';
import { speedValueText, type RelayCommand, type RelaySnapshot } from '../../shell/speed';
import { t } from '../../texts';
import { DotFlow } from './DotFlow';
import { independence, reasonText } from './relay_labels';
import { phoneTransport, textOf } from './relay_model';
import { CardHead, Row } from './RelayRows';

export interface LaneSpeeds {
  pc: number | null;
  phone: number | null;
  usb: number | null;
}

export interface NetworkCardProps {
  snap: RelaySnapshot;
  available: boolean;
  busy: boolean;
  speeds: LaneSpeeds;
  run(command: RelayCommand): void;
}

function SignalBars({ level }: { level: unknown }) {
  if (typeof level !== 'number' || !Number.isFinite(level)) return null;
  const shown = Math.max(0, Math.min(4, Math.round(level)));
  return (
    <span className="relay-signal" aria-hidden="true" data-level={shown}>
      {[1, 2, 3, 4].map((bar) => <i key={bar} className={bar <= shown ? 'on' : undefined} />)}
    </span>
  );
}

interface LaneProps {
  name: string;
  from: string;
  to: string;
  speed: number | null;
  warning?: boolean;
  extra?: React.ReactNode;
}

function Lane({ name, from, to, speed, warning = false, extra }: LaneProps) {
  return (
    <div className="relay-lane" data-lane="">
      <span className="relay-lane__name">{name}{extra}</span>
      <span className="relay-lane__way">
        <Icon name={from} size={14} />
        <span className="relay-lane__track"><DotFlow bytesPerSecond={speed} warning={warning} /></span>
        <Icon name={to} size={14} />
      </span>
      <span className="relay-lane__speed">{speedValueText(speed, true)}</span>
    </div>
  );
}

export function NetworkCard({ snap, available, busy, speeds, run }: NetworkCardProps) {
  const { network } = snap;
  const state = available ? independence(String(network.independence)) : { label: '—', tone: 'idle' as const };
  const same = available && network.independence === 'likely_same';
  const pcTransport = textOf(network.pc?.transport);
  const phone = network.phone;
  const transport = phoneTransport(phone);
  const transportName = transport ? (transport.cellular ? t('Mobile data') : transport.name) : null;
  const operator = textOf(phone?.operator);
  const reasons = Array.isArray(phone?.notReady) ? phone!.notReady.filter((r): r is string => typeof r === 'string') : [];
  return (
    <section className="relay-card" data-card="network">
      <CardHead title={t('Network')} tone={state.tone} label={state.label} region="network" />
      <div className="relay-lanes">
        <Lane name={`${t('PC')} · ${pcTransport ?? t('broadband')}`} from="globe" to="monitor" speed={speeds.pc} warning={same} />
        <Lane name={`${t('Phone')} · ${transportName ?? t('no network')}`} from="globe" to="phone" speed={speeds.phone} warning={same}
          extra={<SignalBars level={phone?.signalLevel} />} />
        <Lane name={t('USB transfer')} from="phone" to="monitor" speed={speeds.usb} />
      </div>
      {same ? <p className="relay-strip">{t('Both lanes appear to start from the same internet connection.')}</p> : null}
      <dl className="relay-rows">
        <Row name={t('This PC')} value={pcTransport ?? '—'} tone={pcTransport ? undefined : 'muted'} />
        <Row name={t('Phone uses')} value={transportName ? (operator ? `${transportName} · ${operator}` : transportName) : '—'}
          tone={transportName ? undefined : 'muted'} />
        {phone?.metered === true ? <Row name={t('Mobile data')} value={t('Uses your data plan')} tone="muted" /> : null}
        {phone?.roaming === true ? <Row name={t('Roaming')} value={t('Yes')} tone="bad" /> : null}
      </dl>
      {reasons.length > 0 ? <p className="relay-note relay-note--muted" data-note="not-ready">{reasons.map(reasonText).join(' · ')}</p> : null}
      {same && !network.sameNetworkAcknowledged ? (
        <div className="relay-warning" data-part="same-network">
          <p><strong>{t('Same internet connection')}</strong></p>
          <p>{t("Your phone is on the same internet as this PC, so Relay won't add speed.")}</p>
          <div className="relay-warning__buttons">
            <button type="button" className="button button--primary" disabled={busy} onClick={() => run('acknowledge_same_network')}>
              {t('Continue anyway')}
            </button>
            <button type="button" className="button button--quiet" disabled={busy} onClick={() => run('disable')}>{t('Cancel Relay')}</button>
          </div>
          <p className="relay-text--muted">{t('To switch, turn on mobile data on the phone (or Switch to mobile data in Vandu on the phone).')}</p>
        </div>
      ) : null}
      {available && network.independence === 'separate'
        ? <p className="relay-note relay-note--ok">{t('Your phone and PC are on different connections, so Relay can speed things up.')}</p> : null}
    </section>
  );
}
