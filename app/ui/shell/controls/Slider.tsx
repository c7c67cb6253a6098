// A range input whose filled part is drawn from `--pct`; every movement commits.

import type { CSSProperties } from 'react';

export function Slider({ value, onChange, min = 0, max = 1, step = 0.01, label }: {
  value: number; onChange: (next: number) => void; min?: number; max?: number; step?: number; label?: string;
}) {
  const pct = max > min ? ((Math.min(max, Math.max(min, value)) - min) / (max - min)) * 100 : 0;
  return (
    <input className="slider" type="range" min={min} max={max} step={step} value={value} aria-label={label}
      style={{ '--pct': `${pct}%` } as CSSProperties} onChange={(e) => onChange(Number(e.target.value))} />
  );
}
