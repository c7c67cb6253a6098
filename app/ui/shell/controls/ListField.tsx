// A list edited as text ("a, b, c"): on blur the text is split at commas and line breaks, and the
// list is committed when it differs from the stored one.

import { listsDiffer, listText, parseList } from './field_text';
import { useFieldText } from './use_field_text';

export function ListField({ value, onCommit, rows = 3, label, placeholder }: {
  value: readonly string[] | null | undefined; onCommit: (list: string[]) => void; rows?: number; label?: string; placeholder?: string;
}) {
  const [text, setText] = useFieldText(listText(value));
  return (
    <textarea className="input list-field" rows={rows} spellCheck={false} aria-label={label} placeholder={placeholder} value={text}
      onChange={(e) => setText(e.target.value)}
      onBlur={() => {
        const list = parseList(text);
        if (listsDiffer(list, value)) onCommit(list);
      }} />
  );
}
