// Each item's progress entry handed to the components that follow it: one subscriber of the item
// store for all of them, so a progress event reaches only the followers of the ids whose entry it
// replaced, and a follower's component renders only when what it makes of the entry changes.
// Its updates are ordinary state updates: React renders all the components an event changed
// together, after the event's own task, with no snapshot to check again after the render.

import { useEffect, useRef, useState } from 'react';
import type { JobProgress } from '../records/generated';
import { itemStore, type ItemStore } from './item_store';

type Follower = (entry: JobProgress | undefined) => void;

const followers = new Map<string, Set<Follower>>();
// The progress map the followers were last handed entries of.
let handed: ItemStore['progress'] = {};
let unsubscribe: (() => void) | null = null;

function handOut(state: ItemStore): void {
  const next = state.progress;
  if (next === handed) return;
  const before = handed;
  handed = next;
  for (const [id, set] of followers) {
    const entry = next[id];
    if (entry !== before[id]) for (const follower of set) follower(entry);
  }
}

/** Calls `follower` with each new progress entry of `id` (or undefined when it goes) until the returned function is called. */
export function followProgress(id: string, follower: Follower): () => void {
  let set = followers.get(id);
  if (!set) followers.set(id, (set = new Set()));
  set.add(follower);
  if (!unsubscribe) {
    handed = itemStore.getState().progress;
    unsubscribe = itemStore.subscribe(handOut);
  }
  return () => {
    set.delete(follower);
    if (set.size === 0 && followers.get(id) === set) followers.delete(id);
    if (followers.size === 0 && unsubscribe) {
      unsubscribe();
      unsubscribe = null;
    }
  };
}

/**
 * What `pick` makes of the item's progress entry: asked again with each new entry and the value it
 * made last, the component renders again only when it returns another value. `pick` must be kept
 * across renders (a module function or a callback).
 */
export function useFollowedProgress<T>(id: string, pick: (entry: JobProgress | undefined, held: T | undefined) => T): T {
  const [value, setValue] = useState(() => pick(itemStore.getState().progress[id], undefined));
  const held = useRef(value);
  // Followed from after the first paint (as React's own store subscriptions are), catching up with
  // what changed since the render.
  useEffect(() => {
    const take = (entry: JobProgress | undefined) => {
      const next = pick(entry, held.current);
      if (Object.is(next, held.current)) return;
      held.current = next;
      setValue(() => next);
    };
    take(itemStore.getState().progress[id]);
    return followProgress(id, take);
  }, [id, pick]);
  return value;
}
