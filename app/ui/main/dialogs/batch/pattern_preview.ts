// The batch builder's preview of an address pattern: the first bracketed range of two unsigned
// decimal numbers or two single letters joined by "-", as its first and last address and the
// number of files. Only a preview: the back end's expansion decides.

export type PatternPreview = { first: string; last: string; count: number };

const BRACKETS = /\[([^\][]*)\]/g;
const NUMBERS = /^(\d+)-(\d+)$/;
const LETTERS = /^([A-Za-z])-([A-Za-z])$/;

export const SAMPLE_PATTERN = 'https://example.com/gallery/photo-[001-120].jpg';

export function patternPreview(pattern: string): PatternPreview | null {
  for (const match of pattern.matchAll(BRACKETS)) {
    const inside = match[1]!;
    const at = match.index ?? 0;
    const put = (text: string) => pattern.slice(0, at) + text + pattern.slice(at + match[0].length);
    const numbers = NUMBERS.exec(inside);
    if (numbers) {
      const [a, b] = [BigInt(numbers[1]!), BigInt(numbers[2]!)];
      const [low, high] = a <= b ? [a, b] : [b, a];
      const width = numbers[1]!.length;
      return { first: put(low.toString().padStart(width, '0')), last: put(high.toString().padStart(width, '0')), count: Number(high - low + 1n) };
    }
    const letters = LETTERS.exec(inside);
    if (letters) {
      const [a, b] = [letters[1]!.charCodeAt(0), letters[2]!.charCodeAt(0)];
      const [low, high] = a <= b ? [a, b] : [b, a];
      return { first: put(String.fromCharCode(low)), last: put(String.fromCharCode(high)), count: high - low + 1 };
    }
  }
  return null;
}
