// One card of the pulse strip: the full pill (ring, texts, numbers, buttons, the expanded figures)
// or the compact one (ring and percentage).

import { Icon } from '../../assets/icons/Icon';
import { openDetails, openItem, pauseItems, revealItem, startItems } from '../../shell/bridge/commands';
import type { DownloadItem, JobProgress } from '../../shell/records/generated';
import { relaySavedText, relaySplitTooltip, speedValueText, useRelayDownloads, useRelayItemSplit } from '../../shell/speed';
import { useItem, useProgress } from '../../shell/stores/item_store';
import { toastOnError } from '../../shell/stores/toast_store';
import { NO_VALUE, formatEta, formatSize, formatSpeed, inlineValue, itemProgress, t } from '../../texts';
import { useGlide } from '../../shell/glide';
import { IsolatedText } from '../../shell/IsolatedText';
import { cardLook, savedFolder, statusOf, type CardLook, type PulseCard } from './pulse_cards';

const quietly = (pending: Promise<unknown>) => void toastOnError(pending);

function Ring({ look, pct, size, live, paused }: { look: CardLook; pct: number; size: number; live: boolean; paused: boolean }) {
  const r = 18;
  const full = 2 * Math.PI * r;
  const filled = look === 'done' || look === 'final' ? 100 : look === 'failed' ? pct : pct;
  const glyph = look === 'done' ? 'check' : look === 'failed' ? 'x' : 'arrow-down';
  const glide = useGlide(filled);
  return (
    <span className={`pulse-ring pulse-ring--${look}${live ? ' is-live' : ''}${paused ? ' is-paused' : ''}${glide ? ' is-gliding' : ''}`}
      style={{ width: size, height: size }}
      data-ring={Math.floor(filled)}>
      <svg viewBox="0 0 46 46" width={size} height={size} aria-hidden="true">
        <circle className="pulse-ring__track" cx="23" cy="23" r={r} />
        <circle className="pulse-ring__arc" cx="23" cy="23" r={r} strokeDasharray={full}
          strokeDashoffset={full * (1 - Math.min(100, Math.max(0, filled)) / 100)} transform="rotate(-90 23 23)" />
      </svg>
      <span className="pulse-ring__glyph"><Icon name={glyph} size={size > 42 ? 18 : 15} /></span>
    </span>
  );
}

function Bar({ pct }: { pct: number }) {
  const glide = useGlide(pct);
  return <div className={glide ? 'pulse-card__bar is-gliding' : 'pulse-card__bar'}><span style={{ width: `${pct}%` }} /></div>;
}

interface Shape {
  item: DownloadItem;
  progress: JobProgress | undefined;
  look: CardLook;
  pct: number;
  pctText: string;
  paused: boolean;
  speed: number;
}

function useShape(card: PulseCard): Shape | null {
  const item = useItem(card.id);
  const progress = useProgress(card.id);
  if (!item) return null;
  const status = statusOf(item, progress ? { [item.id]: progress } : {});
  const p = itemProgress(item, progress);
  const pct = p.pct ?? 0;
  const look = cardLook(status, pct);
  const pctText = look === 'final' || look === 'done' ? '100%' : `${Math.floor(pct)}%`;
  return { item, progress, look, pct, pctText, paused: status === 'paused', speed: progress?.speed ?? 0 };
}

function sizeLine(s: Shape): string {
  const p = itemProgress(s.item, s.progress);
  return p.total !== null ? `${formatSize(p.done)} / ${formatSize(p.total)}` : formatSize(p.done);
}

export interface CardHandlers {
  onEnter(id: string): void;
  onLeave(id: string): void;
  onDismiss(id: string): void;
  onCompact(): void;
  onToggle(id: string): void;
}

export function FullCard({ card, expanded, handlers, stacked }: { card: PulseCard; expanded: boolean; handlers: CardHandlers; stacked: boolean }) {
  const shape = useShape(card);
  const split = useRelayItemSplit(card.id);
  const relay = useRelayDownloads(card.id);
  if (!shape) return null;
  const { item, look, pct, pctText, paused, speed } = shape;
  const running = look === 'run' || look === 'final';
  const live = look === 'run' && !paused && speed > 0;
  const largest = relay.reduce<(typeof relay)[number] | null>((a, d) => (!a || (d.totalSize ?? 0) > (a.totalSize ?? 0) ? d : a), null);
  const saved = relaySavedText(largest?.timeSaved);

  let title = item.fileName;
  let sub: string;
  if (look === 'done') {
    title = t('Download complete');
    sub = saved ?? `${formatSize(item.size ?? item.downloaded)} · ${t('Saved to {folder}', { folder: savedFolder(item.saveDir) })}`;
  } else if (look === 'failed') {
    sub = item.error ?? t('Download failed');
  } else {
    sub = `${look === 'final' ? t('Finalizing…') : paused ? t('Paused') : t('Downloading')} · ${sizeLine(shape)}`;
  }

  const open = () => quietly(openDetails(item.id));
  const stop = (e: { stopPropagation(): void }) => e.stopPropagation();
  return (
    <div className={`pulse-card pulse-card--${look}${expanded ? ' is-expanded' : ''}`} data-card={item.id} data-look={look}
      role="status" aria-live="polite" tabIndex={stacked ? -1 : 0} data-tip={t('Open the download details')}
      onClick={open} onPointerEnter={() => handlers.onEnter(item.id)} onPointerLeave={() => handlers.onLeave(item.id)}
      onKeyDown={(e) => {
        if (e.target !== e.currentTarget) return;
        if (e.key === 'Enter') open();
        else if (e.key === 'Escape') {
          e.preventDefault();
          handlers.onDismiss(item.id);
        } else if (e.key === ' ' && running) {
          e.preventDefault();
          handlers.onToggle(item.id);
        }
      }}>
      <div className="pulse-card__row">
        <Ring look={look} pct={pct} size={46} live={live} paused={paused} />
        <div className="pulse-card__text" key={look}>
          <div className="pulse-card__title"><IsolatedText text={title} /></div>
          <div className="pulse-card__sub">{look === 'failed' ? <IsolatedText text={sub} /> : sub}</div>
          {running ? (
            <Bar pct={look === 'final' ? 100 : pct} />
          ) : null}
        </div>
        {running ? (
          <div className="pulse-card__numbers">
            <b className="pulse-card__pct">{pctText}</b>
            {look === 'run' && !expanded ? (
              split ? (
                <span className="pulse-card__speed" data-tip={relaySplitTooltip(split)}><Icon name="bolt" size={11} />{speedValueText(split.combined)}</span>
              ) : speed > 0 ? <span className="pulse-card__speed">{formatSpeed(speed)}</span> : paused ? <span className="pulse-card__speed">{t('Paused')}</span> : null
            ) : null}
          </div>
        ) : null}
        <div className="pulse-card__buttons" onClick={stop}>
          <button type="button" className="pulse-button" aria-label={t('Collapse')} data-tip={t('Collapse')} onClick={handlers.onCompact}>
            <Icon name="minimize" size={13} />
          </button>
          {look === 'run' ? (
            <button type="button" className="pulse-button" aria-label={paused ? t('Resume') : t('Pause')} data-tip={paused ? t('Resume') : t('Pause')}
              onClick={() => quietly(paused ? startItems([item.id]) : pauseItems([item.id]))}>
              <Icon name={paused ? 'play' : 'pause'} size={13} />
            </button>
          ) : null}
          {look === 'done' ? (
            <>
              <button type="button" className="pulse-button pulse-button--late" aria-label={t('Show in folder')} data-tip={t('Show in folder')}
                onClick={() => quietly(revealItem(item.id))}><Icon name="folder-open" size={13} /></button>
              <button type="button" className="pulse-button pulse-button--late pulse-button--later" aria-label={t('Open')} data-tip={t('Open')}
                onClick={() => quietly(openItem(item.id))}><Icon name="open" size={13} /></button>
            </>
          ) : null}
          {look === 'run' || look === 'failed' ? (
            <button type="button" className="pulse-button" aria-label={t('Dismiss')} data-tip={t('Dismiss')} onClick={() => handlers.onDismiss(item.id)}>
              <Icon name="close" size={13} />
            </button>
          ) : null}
        </div>
      </div>
      {expanded && running ? (
        <div className="pulse-card__figures" onClick={stop}>
          <Figure label={t('Speed')} value={split ? speedValueText(split.combined) : speed > 0 ? formatSpeed(speed) : paused ? t('Paused') : NO_VALUE} />
          <Figure label={t('Remaining')} value={shape.progress?.etaSecs != null && !paused ? formatEta(shape.progress.etaSecs) : NO_VALUE} />
          <Figure label={t('Connections')} value={String(shape.progress?.connections ?? 0)} />
          {split ? <Figure label={t('Phone')} value={speedValueText(split.phone)} />
            : <Figure label={t('Size')} value={itemProgress(item, shape.progress).total !== null ? formatSize(itemProgress(item, shape.progress).total) : NO_VALUE} />}
          <button type="button" className="pulse-card__details link-button" onClick={open}>{t('Details')}</button>
        </div>
      ) : null}
    </div>
  );
}

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <span className="pulse-figure"><span className="pulse-figure__label">{label}</span><b className="pulse-figure__value">{value}</b></span>
  );
}

export function CompactCard({ card, onExpand }: { card: PulseCard; onExpand(): void }) {
  const shape = useShape(card);
  if (!shape) return null;
  const { item, look, pct, pctText, paused } = shape;
  const running = look === 'run' || look === 'final';
  const state = running ? pctText : look === 'done' ? t('Download complete') : t('Download failed');
  return (
    <button type="button" className={`pulse-pill pulse-pill--${look}`} data-card={item.id} data-look={look}
      aria-label={`${inlineValue(item.fileName)}: ${state}. ${t('Expand')}`} data-tip={`${inlineValue(item.fileName)} — ${t('Click to expand')}`}
      onClick={onExpand}>
      <Ring look={look} pct={pct} size={40} live={look === 'run' && !paused && shape.speed > 0} paused={paused} />
      {running ? <b className="pulse-pill__pct">{pctText}</b> : null}
    </button>
  );
}
