// Version order: everything from the first "-" on is dropped, the rest compared number by number
// (a piece that is not a number and a missing piece count as 0).

const pieces = (version: string): number[] =>
  version.split('-')[0]!.split('.').map((piece) => (/^\d+$/.test(piece.trim()) ? Number.parseInt(piece, 10) : 0));

// True when version `a` is newer than version `b`.
export function isNewerVersion(a: string, b: string): boolean {
  const x = pieces(a);
  const y = pieces(b);
  for (let i = 0; i < Math.max(x.length, y.length); i++) {
    const d = (x[i] ?? 0) - (y[i] ?? 0);
    if (d !== 0) return d > 0;
  }
  return false;
}
