// The quality list (a row per video choice) and the MP3 row that stands for it with audio only.

import { useLayoutEffect, useRef } from 'react';
import { formatSize, isolate, t } from '../../texts';
import type { VideoChoice } from './video_choices';

// A row's room to the list's edge when the list scrolls it into view.
const SCROLL_MARGIN_PX = 4;

// How far the list scrolls so the row shows: by its overhang plus a margin, none when it shows.
function scrollToShow(list: HTMLElement, row: HTMLElement): number {
  const box = list.getBoundingClientRect();
  const at = row.getBoundingClientRect();
  if (at.bottom > box.bottom) return at.bottom - box.bottom + SCROLL_MARGIN_PX;
  if (at.top < box.top) return -(box.top - at.top + SCROLL_MARGIN_PX);
  return 0;
}

export function QualityList({ choices, chosen, playlist, shrunk, onChoose, follow }: {
  choices: readonly VideoChoice[]; chosen: string | null; playlist: boolean; shrunk: boolean; onChoose: (id: string) => void;
  // What, when it changes, brings the chosen row back into view.
  follow: unknown;
}) {
  const list = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const row = list.current?.querySelector<HTMLElement>('[aria-checked="true"]');
    if (!list.current || !row) return;
    const by = scrollToShow(list.current, row);
    if (by !== 0) list.current.scrollTop += by;
  }, [chosen, follow]);
  // The arrows move the choice as in any radio group, and the focus with it.
  const onKeyDown = (e: React.KeyboardEvent) => {
    const step = e.key === 'ArrowDown' || e.key === 'ArrowRight' ? 1 : e.key === 'ArrowUp' || e.key === 'ArrowLeft' ? -1 : 0;
    if (step === 0 || choices.length === 0) return;
    e.preventDefault();
    const at = choices.findIndex((c) => c.id === chosen);
    const next = choices[(at + step + choices.length) % choices.length]!;
    onChoose(next.id);
    list.current?.querySelector<HTMLElement>(`[data-choice="${CSS.escape(next.id)}"]`)?.focus();
  };
  return (
    <section className="video-section">
      <h2 className="video-section__head" id="video-quality-head">{playlist ? t('Quality for every video') : t('Quality')}</h2>
      <div ref={list} className={`quality-list${shrunk ? ' quality-list--shrunk' : ''}`} role="radiogroup" aria-label={t('Quality')}
        onKeyDown={onKeyDown}>
        {choices.map((choice) => {
          const subLabel = choice.subLabel ? t(choice.subLabel) : '';
          const size = choice.estSize && !subLabel.includes('~') ? isolate(`~${formatSize(choice.estSize)}`) : '';
          return (
            <button key={choice.id} type="button" role="radio" aria-checked={choice.id === chosen} className="quality-row"
              data-choice={choice.id} tabIndex={choice.id === chosen ? 0 : -1} onClick={() => onChoose(choice.id)}>
              <span className="quality-row__dot" />
              <span className="quality-row__label">{t(choice.label)}</span>
              {choice.hdr ? <span className="quality-row__hdr">HDR</span> : null}
              {subLabel ? <em className="quality-row__sub">{subLabel}</em> : null}
              <span className="quality-row__size">{size}</span>
            </button>
          );
        })}
      </div>
    </section>
  );
}

export function AudioChoice({ estSize }: { estSize: number | null | undefined }) {
  return (
    <section className="video-section">
      <h2 className="video-section__head">{t('Audio only')}</h2>
      <div className="quality-list" role="radiogroup" aria-label={t('Audio')}>
        <button type="button" role="radio" aria-checked className="quality-row">
          <span className="quality-row__dot" />
          <span className="quality-row__label">MP3</span>
          <em className="quality-row__sub">{isolate(estSize ? `320 kbps · ~${formatSize(estSize)}` : '320 kbps')}</em>
          <span className="quality-row__size" />
        </button>
      </div>
    </section>
  );
}
