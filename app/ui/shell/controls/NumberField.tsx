// A whole-number input (the stepper): only digits are kept while typing; blur and Enter commit
// the clamped number when it differs from the stored one; ArrowUp and ArrowDown step by 1 and
// commit at once.

import { clamp, committedNumber, digitsOnly } from './field_text';
import { useFieldText } from './use_field_text';

export function NumberField({ value, onCommit, min = 0, max = 1_000_000, width = 120, suffix, label }: {
  value: number; onCommit: (next: number) => void; min?: number; max?: number; width?: number; suffix?: string; label?: string;
}) {
  const [text, setText] = useFieldText(String(value));
  const range = { min, max };
  const commit = () => {
    const next = committedNumber(text, range);
    setText(String(next));
    if (next !== value) onCommit(next);
  };
  const step = (by: number) => {
    const next = clamp(committedNumber(text, range) + by, range);
    setText(String(next));
    onCommit(next);
  };
  return (
    <span className="number-field">
      <input className="input input--num" type="text" inputMode="numeric" aria-label={label} value={text} style={{ width }}
        onChange={(e) => setText(digitsOnly(e.target.value))}
        onBlur={commit}
        onKeyDown={(e) => {
          if (e.key === 'Enter') commit();
          else if (e.key === 'ArrowUp' || e.key === 'ArrowDown') step(e.key === 'ArrowUp' ? 1 : -1);
          else return;
          e.preventDefault();
        }} />
      {suffix ? <span className="input__suffix">{suffix}</span> : null}
    </span>
  );
}
