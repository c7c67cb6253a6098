// A translated text whose placeholders (or the named ones) are shown in bold.

import { Fragment } from 'react';
import { t } from '../../texts';

export function Bold({ text, values, bold }: { text: string; values: Record<string, string | number>; bold?: readonly string[] }) {
  const names = Object.keys(values);
  const marked = t(text, Object.fromEntries(names.map((name, i) => [name, `\u0000${i}\u0000`])));
  return (
    <>
      {marked.split('\u0000').map((part, i) => {
        if (i % 2 === 0) return <Fragment key={i}>{part}</Fragment>;
        const name = names[Number(part)]!;
        return bold && !bold.includes(name) ? <Fragment key={i}>{values[name]}</Fragment> : <b key={i}>{values[name]}</b>;
      })}
    </>
  );
}
