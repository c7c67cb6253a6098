// Text direction marks for values shown inside other text, and the isolation of server text.

import { currentLanguage, isRightToLeft } from '../languages';

const FIRST_STRONG_ISOLATE = '\u2068';
const POP_DIRECTIONAL_ISOLATE = '\u2069';
const ISOLATE_OPENERS = /[\u2066-\u2068]/;
// A text that can change the order of what stands beside it: a strong right-to-left letter or a
// direction control (marks, embeddings, overrides, isolates).
const DIRECTION_SENSITIVE =
  /[\p{Bidi_Control}\p{Script=Hebrew}\p{Script=Arabic}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}\p{Script=Samaritan}\p{Script=Mandaic}\p{Script=Adlam}\p{Script=Hanifi_Rohingya}\p{Script=Yezidi}]/u;

/** Wraps a text in a left-to-right isolate, so numbers and ranges keep their order in RTL text. */
export function isolate(text: string): string {
  return `\u2066${text}\u2069`;
}

/** The text without direction isolates (as a field's typed value is read). */
export function withoutIsolates(text: string): string {
  return text.replace(/[\u2066-\u2069]/g, '');
}

/**
 * The text with its own isolates balanced: an isolate end that closes none of the text's own
 * isolates is left out, and every isolate the text leaves open is closed at its end. So the text
 * can neither close the isolate it is shown in nor leave one open over what follows it.
 */
export function balancedIsolates(text: string): string {
  let open = 0;
  let out = '';
  for (const ch of text) {
    if (ISOLATE_OPENERS.test(ch)) open += 1;
    else if (ch === POP_DIRECTIONAL_ISOLATE) {
      if (open === 0) continue;
      open -= 1;
    }
    out += ch;
  }
  return out + POP_DIRECTIONAL_ISOLATE.repeat(open);
}

/**
 * A name, address, path or server message in a first-strong isolate (U+2068 … U+2069): its own
 * direction is taken from its first strong letter, and no override, embedding, mark or isolate
 * inside it reorders the text around it.
 */
export function valueIsolate(text: string): string {
  return `${FIRST_STRONG_ISOLATE}${balancedIsolates(text)}${POP_DIRECTIONAL_ISOLATE}`;
}

/** Whether a text holds a right-to-left letter or a direction control. */
export function isDirectionSensitive(text: string): boolean {
  return DIRECTION_SENSITIVE.test(text);
}

/**
 * A name, address, path or server message as it goes inside one of the program's texts: isolated
 * whenever isolation can change what is shown (the value holds a right-to-left letter or a
 * direction control, or the language is right-to-left); otherwise as it is, which shows the same.
 */
export function inlineValue(text: string): string {
  return isDirectionSensitive(text) || isRightToLeft(currentLanguage()) ? valueIsolate(text) : text;
}
