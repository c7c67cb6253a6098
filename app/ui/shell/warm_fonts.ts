// Text faces made ready before a view's first layout: each face's font file loaded and its strike
// (the face at one weight and size) made once. The first layout of a view otherwise asks the system
// for every strike it meets (and, while the files still load, for a fallback face of each), which
// takes the main window's first layout from about 15 ms to 60 ms; the faces loaded first also spare
// the second layout, when the pages' own faces replace the fallback, and its change of look.

const SAMPLE = 'Downloading 0123456789 MB/s';

/** The face every window sets its text in (styles/tokens.css). */
export const PAGE_FACE = "1em 'Inter Variable'";

/**
 * Starts loading the pages' text face at once, from the page entry: a face is fetched only when a
 * layout first needs it, and a window's first layout would otherwise be drawn in a fallback face
 * and laid out again when the face arrives.
 */
export function loadPageFace(): void {
  if (typeof document !== 'undefined' && document.fonts) void document.fonts.load(PAGE_FACE).catch(() => []);
}

/**
 * Loads the fonts of `faces` (CSS font shorthands: "600 12px 'Inter Variable'") and measures a
 * sample in each; resolves when done. Nothing happens where the page has no font set or canvas
 * (tests); a face that fails to load is skipped.
 */
export async function warmFonts(faces: readonly string[]): Promise<void> {
  if (typeof document === 'undefined' || !document.fonts) return;
  await Promise.all(faces.map((face) => document.fonts.load(face).catch(() => [])));
  let context: CanvasRenderingContext2D | null = null;
  try {
    context = document.createElement('canvas').getContext('2d');
  } catch {
    return;
  }
  if (!context) return;
  for (const face of faces) {
    context.font = face;
    context.measureText(SAMPLE);
  }
}
