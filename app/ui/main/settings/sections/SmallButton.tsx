// A small button of a settings row: an optional icon before its label.

import { Icon } from '../../../assets/icons/Icon';

export function SmallButton({ icon, label, run, disabled = false, quiet = false }: {
  icon?: string; label: string; run: () => void; disabled?: boolean; quiet?: boolean;
}) {
  return (
    <button type="button" className={`button button--sm${quiet ? ' button--quiet' : ''}`} disabled={disabled} onClick={run}>
      {icon ? <Icon name={icon} size={14} /> : null}
      <span>{label}</span>
    </button>
  );
}
