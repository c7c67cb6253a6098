// A byte-rate input: shows the stored rate ("1.5 MB/s"), or nothing with the placeholder
// "Unlimited" for 0; blur and Enter read the text as a size (no size: 0) and commit it when it
// differs.

import { Icon } from '../../assets/icons/Icon';
import { t } from '../../texts';
import { committedSpeed, speedText } from './field_text';
import { onEnter, useFieldText } from './use_field_text';

export function SpeedField({ value, onCommit, width = 130, label }: {
  value: number; onCommit: (bytesPerSecond: number) => void; width?: number; label?: string;
}) {
  const [text, setText] = useFieldText(speedText(value));
  const commit = () => {
    const next = committedSpeed(text);
    setText(speedText(next));
    if (next !== value) onCommit(next);
  };
  return (
    <span className="input speed-field" style={{ width }}>
      <Icon name="speed-limiter" size={14} />
      <input type="text" aria-label={label} placeholder={t('Unlimited')} spellCheck={false} value={text}
        onChange={(e) => setText(e.target.value)}
        onBlur={commit}
        onKeyDown={onEnter(commit)} />
    </span>
  );
}
