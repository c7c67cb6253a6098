// The pieces the relay pane's cards share: a card's head (title and pill) and a row of a
// name and its value in a tone.

import { memo } from 'react';
import type { Tone } from './relay_labels';
import { TonePill } from './TonePill';

export function CardHead({ title, tone, label, region }: { title: string; tone: Tone; label: string; region: string }) {
  return (
    <header className="relay-card__head">
      <h3 className="relay-card__title">{title}</h3>
      <TonePill tone={tone} label={label} region={region} />
    </header>
  );
}

export const Row = memo(function Row({ name, value, tone }: { name: string; value: string; tone?: 'ok' | 'muted' | 'bad' }) {
  return (
    <div className="relay-row">
      <dt>{name}</dt>
      <dd className={tone ? `relay-text--${tone}` : undefined}>{value}</dd>
    </div>
  );
});
