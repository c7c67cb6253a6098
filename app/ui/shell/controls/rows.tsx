// The layout pieces of a settings page: a group (optional title over a card of rows), a row
// (title, optional hint, the control at its end) and a row whose control is a switch.

import type { ReactNode } from 'react';
import { Switch } from './Switch';

export function SettingsGroup({ title, children }: { title?: string; children: ReactNode }) {
  return (
    <section className="group">
      {title ? <h3 className="group__t">{title}</h3> : null}
      <div className="card">{children}</div>
    </section>
  );
}

export function SettingRow({ title, hint, children, alignTop = false }: {
  title: ReactNode; hint?: ReactNode; children?: ReactNode; alignTop?: boolean;
}) {
  return (
    <div className={`srow${alignTop ? ' srow--start' : ''}`}>
      <div className="srow__text">
        <div className="srow__t1">{title}</div>
        {hint !== undefined && hint !== null && hint !== '' ? <div className="srow__t2">{hint}</div> : null}
      </div>
      <div className="srow__control">{children}</div>
    </div>
  );
}

export function SwitchRow({ title, hint, checked, onChange, disabled }: {
  title: string; hint?: ReactNode; checked: boolean; onChange: (next: boolean) => void; disabled?: boolean;
}) {
  return (
    <SettingRow title={title} hint={hint}>
      <Switch checked={checked} onChange={onChange} label={title} disabled={disabled} />
    </SettingRow>
  );
}
