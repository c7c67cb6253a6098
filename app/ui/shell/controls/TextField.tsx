// A text input with its own text: it commits on blur when the text differs from the stored
// value, and on Enter always.

import { onEnter, useFieldText } from './use_field_text';

export function TextField({ value, onCommit, label, placeholder, mono = false, password = false, width }: {
  value: string; onCommit: (text: string) => void; label?: string; placeholder?: string; mono?: boolean; password?: boolean; width?: number;
}) {
  const [text, setText] = useFieldText(value);
  return (
    <input className={`input text-field${mono ? ' input--mono' : ''}`} type={password ? 'password' : 'text'}
      aria-label={label} placeholder={placeholder} spellCheck={false} autoComplete="off" value={text}
      style={width ? { width } : undefined}
      // A stored secret is shown as dots standing for it: typing replaces it whole.
      onFocus={password ? (e) => e.currentTarget.select() : undefined}
      onChange={(e) => setText(e.target.value)}
      onBlur={() => {
        if (text !== value) onCommit(text);
      }}
      onKeyDown={onEnter(() => onCommit(text))} />
  );
}
