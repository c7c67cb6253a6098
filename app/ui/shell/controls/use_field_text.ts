// The text an input keeps of its own: it follows the stored value's text whenever that changes,
// and otherwise keeps what the user typed (also after a save that failed).

import { useEffect, useState, type KeyboardEvent } from 'react';

export function useFieldText(shown: string): [string, (text: string) => void] {
  const [text, setText] = useState(shown);
  useEffect(() => setText(shown), [shown]);
  return [text, setText];
}

// A key handler that runs `commit` on Enter.
export const onEnter = (commit: () => void) => (e: KeyboardEvent) => {
  if (e.key !== 'Enter') return;
  e.preventDefault();
  commit();
};
