// Text direction marks for values shown inside right-to-left text.

/** Wraps a text in a left-to-right isolate, so numbers and ranges keep their order in RTL text. */
export function isolate(text: string): string {
  return `\u2066${text}\u2069`;
}

/** The text without direction isolates (as a field's typed value is read). */
export function withoutIsolates(text: string): string {
  return text.replace(/[\u2066-\u2069]/g, '');
}
