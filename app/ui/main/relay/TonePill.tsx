// A pill with a dot in a tone and its label; the label turns a little when it changes.

import type { Tone } from './relay_labels';

export function TonePill({ tone, label, region }: { tone: Tone; label: string; region: string }) {
  return (
    <span className={`relay-pill relay-tone--${tone}`} data-pill={region} data-tone={tone}>
      <span className="relay-pill__dot" aria-hidden="true" />
      <span key={label} className="relay-pill__label">{label}</span>
    </span>
  );
}
