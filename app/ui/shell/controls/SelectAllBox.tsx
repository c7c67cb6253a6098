// The head checkbox of a list with a selection ("Select all shown" unless labelled otherwise):
// checked when every shown row is selected, mixed when some are.

import { useEffect, useRef } from 'react';
import { t } from '../../texts';

export function SelectAllBox({ state, onChange, label }: { state: 'all' | 'some' | 'none'; onChange: () => void; label?: string }) {
  const box = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (box.current) box.current.indeterminate = state === 'some';
  }, [state]);
  return <input ref={box} type="checkbox" aria-label={label ?? t('Select all shown')} checked={state === 'all'} onChange={onChange} />;
}
