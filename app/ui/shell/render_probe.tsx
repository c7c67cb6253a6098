// The render-count probe of bench builds (`npm run build:bench`): each probe wraps its children in
// React's Profiler and counts the commits that rendered them on `window.__vanduRenders[id]`.
// Release builds replace the test below with false and keep none of it.

import { Profiler, type ReactNode } from 'react';

declare global {
  interface Window {
    __vanduRenders?: Record<string, number>;
  }
}

export const benchBuild: boolean = import.meta.env.MODE === 'bench' || import.meta.env.MODE === 'bench-plain';
// The plain bench build (`--mode bench-plain`) keeps the marks and drops the probes.
const probed: boolean = import.meta.env.MODE === 'bench';

function count(id: string): void {
  const renders = (window.__vanduRenders ??= {});
  renders[id] = (renders[id] ?? 0) + 1;
}

export function RenderProbe({ id, children }: { id: string; children: ReactNode }) {
  if (!probed) return children;
  return <Profiler id={id} onRender={count}>{children}</Profiler>;
}

const marked = new Set<string>();

// Bench builds: a performance mark, once per name.
export function markOnce(name: string): void {
  if (!benchBuild || marked.has(name)) return;
  marked.add(name);
  performance.mark(name);
}

// Bench builds: a performance mark at the first animation frame after the first call.
export function markFirstPaint(name: string): void {
  if (!benchBuild || marked.has(name)) return;
  marked.add(name);
  requestAnimationFrame(() => performance.mark(name));
}
