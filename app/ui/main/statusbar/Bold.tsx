// A translated text whose placeholders are shown in bold.

import { Fragment } from 'react';
import { t } from '../../texts';

export function Bold({ text, values }: { text: string; values: Record<string, string | number> }) {
  const names = Object.keys(values);
  const marked = t(text, Object.fromEntries(names.map((name, i) => [name, `\u0000${i}\u0000`])));
  return (
    <>
      {marked.split('\u0000').map((part, i) => (i % 2 === 1 ? <b key={i}>{values[names[Number(part)]!]}</b> : <Fragment key={i}>{part}</Fragment>))}
    </>
  );
}
