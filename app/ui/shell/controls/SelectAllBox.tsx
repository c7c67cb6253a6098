// The head checkbox "Select all shown" of a list with a selection: checked when every shown row is
// selected, mixed when some are.

import { useEffect, useRef } from 'react';
import { t } from '../../texts';

export function SelectAllBox({ state, onChange }: { state: 'all' | 'some' | 'none'; onChange: () => void }) {
  const box = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (box.current) box.current.indeterminate = state === 'some';
  }, [state]);
  return <input ref={box} type="checkbox" aria-label={t('Select all shown')} checked={state === 'all'} onChange={onChange} />;
}
