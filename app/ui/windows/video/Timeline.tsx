// The part's timeline: one track with the chosen range and two handles (sliders). A press on the
// track moves the nearer handle there and drags it; a press on a handle drags it, or, on a range
// too narrow to tell the handles apart, the one the first movement points to. The arrows, Page
// Up/Down, Home and End move a focused handle. It stays left to right in every language.

import { useRef } from 'react';
import { formatDuration, stepValue, t, type TimeRange } from '../../texts';
import {
  NARROW_RANGE_PX, dragHandle, handleBounds, nearerHandle, pickedHandle, pointerSeconds, type Handle,
} from './video_part';

type Drag = { pointer: number; handle: Handle | null; fromX: number };

const share = (seconds: number, total: number) => `${(seconds / total) * 100}%`;

export function Timeline({ range, total, marks, onChange }: {
  range: TimeRange; total: number; marks: readonly number[]; onChange: (range: TimeRange) => void;
}) {
  const track = useRef<HTMLDivElement>(null);
  const drag = useRef<Drag | null>(null);
  const held = useRef(range);
  held.current = range;

  const secondsAt = (x: number) => {
    const box = track.current?.getBoundingClientRect();
    return box ? pointerSeconds(x, box.left, box.width, total) : 0;
  };
  const move = (handle: Handle, at: number) => onChange(dragHandle(held.current, handle, at, total));

  const onPointerDown = (e: React.PointerEvent<HTMLDivElement>) => {
    if (e.button !== 0) return;
    const pressed = (e.target as HTMLElement).closest<HTMLElement>('[data-handle]')?.dataset.handle as Handle | undefined;
    const box = track.current?.getBoundingClientRect();
    e.preventDefault();
    e.currentTarget.setPointerCapture?.(e.pointerId);
    if (!pressed) {
      const at = secondsAt(e.clientX);
      const handle = nearerHandle(held.current, at);
      drag.current = { pointer: e.pointerId, handle, fromX: e.clientX };
      move(handle, at);
      track.current?.querySelector<HTMLElement>(`[data-handle="${handle}"]`)?.focus();
      return;
    }
    (e.target as HTMLElement).closest<HTMLElement>('[data-handle]')?.focus();
    const narrow = box ? ((held.current.end - held.current.start) / total) * box.width < NARROW_RANGE_PX : false;
    drag.current = { pointer: e.pointerId, handle: narrow ? null : pressed, fromX: e.clientX };
  };
  const onPointerMove = (e: React.PointerEvent<HTMLDivElement>) => {
    const now = drag.current;
    if (!now || now.pointer !== e.pointerId) return;
    if (now.handle === null) {
      now.handle = pickedHandle(e.clientX - now.fromX);
      if (now.handle === null) return;
    }
    move(now.handle, secondsAt(e.clientX));
  };
  const onPointerEnd = (e: React.PointerEvent<HTMLDivElement>) => {
    if (drag.current?.pointer === e.pointerId) drag.current = null;
  };

  const onKeyDown = (handle: Handle) => (e: React.KeyboardEvent) => {
    const { min, max } = handleBounds(held.current, handle, total);
    const next = stepValue(held.current[handle], e, min, max);
    if (next === null) return;
    e.preventDefault();
    onChange(handle === 'start' ? { start: next, end: held.current.end } : { start: held.current.start, end: next });
  };

  const handleProps = (handle: Handle) => {
    const { min, max } = handleBounds(range, handle, total);
    return {
      role: 'slider', tabIndex: 0, 'data-handle': handle, className: `timeline__handle timeline__handle--${handle}`,
      'aria-label': handle === 'start' ? t('Start of the part') : t('End of the part'),
      'aria-valuemin': min, 'aria-valuemax': max, 'aria-valuenow': range[handle], 'aria-valuetext': formatDuration(range[handle]),
      'aria-orientation': 'horizontal' as const, style: { left: share(range[handle], total) }, onKeyDown: onKeyDown(handle),
    };
  };

  return (
    <div className="timeline" dir="ltr" ref={track} onPointerDown={onPointerDown} onPointerMove={onPointerMove}
      onPointerUp={onPointerEnd} onPointerCancel={onPointerEnd} onLostPointerCapture={onPointerEnd}>
      <div className="timeline__rail" />
      {marks.map((at) => <span key={at} className="timeline__mark" style={{ left: share(at, total) }} />)}
      <div className="timeline__range" style={{ left: share(range.start, total), width: share(range.end - range.start, total) }} />
      <div {...handleProps('start')} />
      <div {...handleProps('end')} />
    </div>
  );
}
