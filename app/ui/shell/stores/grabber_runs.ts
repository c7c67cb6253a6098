// A grabber run sends "finished" twice: the crawl's, then the project's once the file sizes are
// looked up and the results saved. How many of them the project's current run has sent.

/** The count after one "grabber" event of the project: any other event means the crawl still
 * runs (none yet); a "finished" after both of a run is the first of a new one. */
export function runFinishes(prior: number, eventType: unknown): number {
  if (eventType !== 'finished') return 0;
  return prior >= 2 ? 1 : prior + 1;
}
