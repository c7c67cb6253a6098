// A row of option buttons (role "tab"); the current one is selected, a click picks another.

export type SegmentOption<V extends string> = { value: V; label: string };

export function Segmented<V extends string>({ value, options, onChange, label, small = false }: {
  value: V; options: readonly SegmentOption<V>[]; onChange: (next: V) => void; label?: string; small?: boolean;
}) {
  return (
    <div className={`segmented${small ? ' segmented--sm' : ''}`} role="tablist" aria-label={label}>
      {options.map((option) => (
        <button key={option.value} type="button" role="tab" aria-selected={option.value === value}
          className={option.value === value ? 'on' : undefined} onClick={() => onChange(option.value)}>
          {option.label}
        </button>
      ))}
    </div>
  );
}
