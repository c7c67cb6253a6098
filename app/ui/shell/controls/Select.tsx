// A choice shown as a button with the current option's label (the raw value when none matches);
// a click or ArrowDown opens a floating menu of the options, the current one checked.

import { Icon } from '../../assets/icons/Icon';
import { openMenu } from '../menu/open_menu';
import type { MenuEntry } from '../stores/ui_store';

export type SelectOption<V extends string> = { value: V; label: string; hint?: string };

export function Select<V extends string>({ value, options, onChange, label, width }: {
  value: V; options: readonly SelectOption<V>[]; onChange: (next: V) => void; label?: string; width?: number;
}) {
  const current = options.find((o) => o.value === value);
  const open = (anchor: Element) => {
    const entries: MenuEntry[] = options.map((o) => ({
      type: 'item', label: o.hint ? `${o.label} — ${o.hint}` : o.label, checked: o.value === value, run: () => onChange(o.value),
    }));
    openMenu(anchor, entries);
  };
  return (
    <button type="button" className="input select" aria-label={label} aria-haspopup="menu"
      style={width ? { width } : undefined} onClick={(e) => open(e.currentTarget)}
      onKeyDown={(e) => {
        if (e.key !== 'ArrowDown') return;
        e.preventDefault();
        open(e.currentTarget);
      }}>
      <span className="select__text">{current ? current.label : value}</span>
      <Icon name="chevron-updown" size={14} />
    </button>
  );
}
