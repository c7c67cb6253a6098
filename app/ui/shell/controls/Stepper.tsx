// A whole number between "Decrease {label}" and "Increase {label}" buttons, each disabled at its
// bound; a click changes the value by 1.

import { Icon } from '../../assets/icons/Icon';
import { t } from '../../texts';

export function Stepper({ value, onChange, min, max, label }: {
  value: number; onChange: (next: number) => void; min: number; max: number; label: string;
}) {
  const set = (next: number) => onChange(Math.min(max, Math.max(min, next)));
  return (
    <span className="stepper" role="group" aria-label={label}>
      <button type="button" className="stepper__step" aria-label={t('Decrease {label}', { label })}
        disabled={value <= min} onClick={() => set(value - 1)}>
        <Icon name="minus" size={12} />
      </button>
      <output className="stepper__value">{value}</output>
      <button type="button" className="stepper__step" aria-label={t('Increase {label}', { label })}
        disabled={value >= max} onClick={() => set(value + 1)}>
        <Icon name="plus" size={12} />
      </button>
    </span>
  );
}
