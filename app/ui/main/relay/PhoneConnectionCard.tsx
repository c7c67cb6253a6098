// "Phone connection": the link's pill and picture (this PC, the track, the phone), the pairing
// code with its two buttons, the device rows and "Disconnect". Every text the phone supplies is
// shown as text.

import { Icon } from '../../assets/icons/Icon';
import type { RelayCommand, RelaySnapshot } from '../../shell/speed';
import { t } from '../../texts';
import { DotFlow } from './DotFlow';
import { isLinked, shownLinkState } from './relay_labels';
import { codeGroups, textOf } from './relay_model';
import { CardHead, Row } from './RelayRows';

export interface RelayCardProps {
  snap: RelaySnapshot;
  available: boolean;
  busy: boolean;
  /** The USB lane's speed (the sampler's while a relay runs, else the snapshot's). */
  usbSpeed: number | null;
  run(command: RelayCommand): void;
}

function phoneCaption(link: string): string {
  if (isLinked(link)) return t('Connected');
  if (link === 'pairing') return t('Pairing');
  if (link === 'connecting') return t('Detected');
  if (link === 'failed') return t('Lost');
  return t('Not connected');
}

function LinkPicture({ link, usbSpeed }: { link: string; usbSpeed: number | null }) {
  const linked = isLinked(link);
  const failed = link === 'failed';
  const calling = link === 'connecting' || link === 'pairing';
  return (
    <div className={`relay-link relay-link--${linked ? 'linked' : failed ? 'failed' : calling ? 'calling' : 'idle'}`} data-link={link}>
      <div className="relay-link__end">
        <span className="relay-link__device"><Icon name="monitor" size={26} /></span>
        <span className="relay-link__caption">{t('This PC')}</span>
      </div>
      <div className="relay-link__track">
        <span className="relay-link__fill" />
        {linked ? <DotFlow bytesPerSecond={usbSpeed} toStart /> : null}
        {linked ? <span className="relay-link__mark relay-link__mark--ok"><Icon name="check" size={12} /></span> : null}
        {failed ? <span className="relay-link__mark relay-link__mark--bad"><Icon name="x" size={12} /></span> : null}
      </div>
      <div className={`relay-link__end${link === 'disconnected' ? ' relay-link__end--dim' : ''}`}>
        <span className="relay-link__device relay-link__phone">
          {calling ? <span className="relay-link__waves" aria-hidden="true"><i /><i /></span> : null}
          {linked ? <span className="relay-link__rings" aria-hidden="true"><i /><i /></span> : null}
          <Icon name="phone" size={26} />
        </span>
        <span className="relay-link__caption" data-phone-state="">{phoneCaption(link)}</span>
      </div>
    </div>
  );
}

function PairingCode({ code, busy, run }: { code: string; busy: boolean; run: RelayCardProps['run'] }) {
  const [first, rest] = codeGroups(code);
  return (
    <div className="relay-pairing" data-part="pairing">
      <p className="relay-pairing__ask">{t('Check this code matches your phone')}</p>
      <p className="relay-pairing__code" data-code="">
        <span>{first}</span> <span>{rest}</span>
      </p>
      <div className="relay-pairing__buttons">
        <button type="button" className="button button--primary" disabled={busy} onClick={() => run('approve_pairing')}>
          {t('Codes match — Pair')}
        </button>
        <button type="button" className="button" disabled={busy} onClick={() => run('reject_pairing')}>{t('Decline')}</button>
      </div>
    </div>
  );
}

function DeviceRows({ snap }: { snap: RelaySnapshot }) {
  const device = snap.device!;
  const usbLabel = textOf(snap.usb.label);
  const coordination = snap.coordination.phoneOnline ? t('Phone online') : snap.coordination.connected ? t('Waiting for the phone') : t('Offline');
  return (
    <dl className="relay-rows" data-part="device">
      <Row name={t('Device')} value={textOf(device.name) ?? '—'} />
      <Row name={t('System')} value={textOf(device.os) ?? '—'} />
      <Row name={t('Vandu app')} value={textOf(device.appVersion) ?? '—'} />
      {snap.usb.connected
        ? <Row name={t('USB file transfer')} value={usbLabel ? `${t('Connected')} · ${usbLabel}` : t('Connected')} tone="ok" />
        : <Row name={t('USB file transfer')} value={t('Not detected — choose File transfer on the phone')} tone="muted" />}
      <Row name={t('Coordination')} value={coordination} tone={snap.coordination.phoneOnline ? 'ok' : 'muted'} />
    </dl>
  );
}

export function PhoneConnectionCard({ snap, available, busy, usbSpeed, run }: RelayCardProps) {
  const state = shownLinkState(snap.link, available);
  const link = available ? snap.link : 'disconnected';
  return (
    <section className="relay-card" data-card="phone-connection">
      <CardHead title={t('Phone connection')} tone={state.tone} label={state.label} region="link" />
      <LinkPicture link={link} usbSpeed={usbSpeed} />
      {available && snap.link === 'pairing' && textOf(snap.pairingCode)
        ? <PairingCode code={snap.pairingCode!} busy={busy} run={run} /> : null}
      {snap.device ? <DeviceRows snap={snap} /> : (
        <p className="relay-card__hint">
          {available
            ? t('Open Vandu on your phone with this account, plug it in by USB, and choose File transfer on the phone.')
            : t('No phone information while Relay is unavailable.')}
        </p>
      )}
      {available && snap.link !== 'disconnected' ? (
        <div className="relay-card__foot">
          <button type="button" className="button button--quiet" disabled={busy} onClick={() => run('disconnect')}>{t('Disconnect')}</button>
        </div>
      ) : null}
    </section>
  );
}
