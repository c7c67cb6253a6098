// Whether two flat records hold the same fields with the same values (`Object.is`), for the
// comparisons of memoised views whose records come anew with every poll. Nested values compare
// by identity.

export function sameFields<T extends object>(a: T | null | undefined, b: T | null | undefined): boolean {
  if (a === b) return true;
  if (!a || !b) return false;
  let count = 0;
  for (const key in a) {
    if (!Object.is(a[key], (b as Record<string, unknown>)[key])) return false;
    count += 1;
  }
  for (const _ in b) count -= 1;
  return count === 0;
}
