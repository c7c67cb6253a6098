// The part editor: the timeline, the From and to fields, the part's length (and its estimated
// size), and a chip per chapter that selects it.

import { useState } from 'react';
import type { Chapter } from '../../shell/records/generated';
import { formatDuration, formatSize, isolate, moveRangeEnd, moveRangeStart, parseClock, sectionText, t, type TimeRange } from '../../texts';
import { Timeline } from './Timeline';
import { chapterName, chapterRange, sameRange } from './video_part';

// A bound typed as clock time: Enter or leaving the field commits it, Escape restores it, text
// the field does not take marks it invalid and commits nothing.
function ClockField({ label, name, seconds, onCommit }: { label: string; name: string; seconds: number; onCommit: (seconds: number) => void }) {
  const shown = formatDuration(seconds);
  // The text being typed; none while the field shows the bound.
  const [draft, setDraft] = useState<string | null>(null);
  const [invalid, setInvalid] = useState(false);
  const text = draft ?? shown;
  const restore = () => {
    setDraft(null);
    setInvalid(false);
  };
  const commit = () => {
    if (draft === null || draft === shown) return restore();
    const typed = parseClock(draft);
    if (typed === null) return setInvalid(true);
    restore();
    onCommit(typed);
  };
  return (
    <label className="part-field">
      <span className="add-field__label">{label}</span>
      <span className={`add-input add-input--mono part-field__input${invalid ? ' add-input--invalid' : ''}`}>
        <input type="text" dir="ltr" aria-label={name} aria-invalid={invalid || undefined} spellCheck={false} value={text}
          onChange={(e) => setDraft(e.target.value)} onBlur={commit}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              commit();
            } else if (e.key === 'Escape' && draft !== null) {
              e.preventDefault();
              restore();
            }
          }} />
      </span>
    </label>
  );
}

export function PartEditor({ part, total, chapters, size, onChange }: {
  part: TimeRange; total: number; chapters: readonly Chapter[]; size: number | null; onChange: (part: TimeRange) => void;
}) {
  const marks = chapters.slice(1).map((c) => c.start);
  return (
    <section className="part-editor" role="group" aria-label={t('Part of the video')}>
      <Timeline range={part} total={total} marks={marks} onChange={onChange} />
      <div className="part-editor__fields">
        <ClockField label={t('From')} name={t('Start of the part')} seconds={part.start}
          onCommit={(s) => onChange(moveRangeStart(part, s, total))} />
        <ClockField label={t('to')} name={t('End of the part')} seconds={part.end}
          onCommit={(s) => onChange(moveRangeEnd(part, s, total))} />
        <span className="part-editor__length">
          <span className="add-field__label">{t('Length')}</span>
          <span className="part-editor__figure" dir="ltr">
            {formatDuration(part.end - part.start)}{size !== null ? ` · ~${formatSize(size)}` : ''}
          </span>
        </span>
      </div>
      {chapters.length > 0 ? (
        <div className="part-chips" role="group" aria-label={t('Chapters')}>
          {chapters.map((chapter, place) => {
            const range = chapterRange(chapter, total);
            const name = chapterName(chapter.title, place + 1);
            return (
              <button key={`${chapter.start}-${place}`} type="button" className="part-chip" aria-pressed={sameRange(range, part)}
                data-tip={`${name} · ${isolate(sectionText(range.start, range.end))}`} onClick={() => onChange(range)}>
                <span className="part-chip__time" dir="ltr">{formatDuration(range.start)}</span>
                <span className="part-chip__name">{name}</span>
              </button>
            );
          })}
        </div>
      ) : null}
    </section>
  );
}
