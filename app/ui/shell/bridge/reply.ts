// The JSON forms of replies: raw bytes travel as {"$bytes": base64} and reach callers as an
// ArrayBuffer; an error reaches them as its text.

function isBytes(value: unknown): value is { $bytes: string } {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return false;
  const keys = Object.keys(value);
  return keys.length === 1 && keys[0] === '$bytes' && typeof (value as { $bytes: unknown }).$bytes === 'string';
}

export function decodeValue(value: unknown): unknown {
  if (!isBytes(value)) return value;
  const binary = atob(value.$bytes);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes.buffer;
}

// A reply given as JSON text (the WebKit handler's form); null for an empty text.
export function decodeText(text: unknown): unknown {
  if (typeof text !== 'string' || text === '') return text ?? null;
  return decodeValue(JSON.parse(text));
}

// The text of a failure: an error object's message, else the value as text.
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (error !== null && typeof error === 'object' && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message;
  }
  return String(error);
}
