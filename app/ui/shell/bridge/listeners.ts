// The page-side event registry of the bridge object: handlers by event name, run in the order
// they were added, each with the payload parsed once; a handler that throws stops no other.

export type Handler = (payload: unknown) => void;

export class Listeners {
  private readonly byEvent = new Map<string, Set<{ handler: Handler }>>();

  listen(event: string, handler: Handler): () => void {
    const entry = { handler };
    let set = this.byEvent.get(event);
    if (!set) this.byEvent.set(event, (set = new Set()));
    set.add(entry);
    return () => {
      set.delete(entry);
    };
  }

  // Hands the payload to every handler of the event; an event nobody listens to is dropped.
  emit(event: string, payload: unknown): void {
    const set = this.byEvent.get(event);
    if (!set || set.size === 0) return;
    for (const { handler } of [...set]) {
      try {
        handler(payload);
      } catch (error) {
        console.error(`handler of "${event}" failed`, error);
      }
    }
  }

  // The bridge object's form: the payload comes as JSON text.
  emitText(event: string, payloadText: string): void {
    let payload: unknown;
    try {
      payload = JSON.parse(payloadText);
    } catch {
      console.error(`event "${event}" carried no JSON`);
      return;
    }
    this.emit(event, payload);
  }
}
