// A figure that counts up from 0 to its value: after 250 ms, over 1.1 s, on the ease curve
// (0.16, 1, 0.3, 1); at once when the user asked for less motion.
import { useEffect, useState } from 'react';
import { useReducedMotion } from './speed_hooks';

export const COUNT_UP_DELAY_MS = 250;
export const COUNT_UP_MS = 1100;

/** The cubic Bézier easing through (0, 0), (x1, y1), (x2, y2), (1, 1), as progress → eased value. */
export function cubicBezier(x1: number, y1: number, x2: number, y2: number): (x: number) => number {
  const at = (a: number, b: number, u: number) => 3 * a * u * (1 - u) ** 2 + 3 * b * u * u * (1 - u) + u ** 3;
  return (x) => {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    let lo = 0;
    let hi = 1;
    for (let i = 0; i < 40; i += 1) {
      const mid = (lo + hi) / 2;
      if (at(x1, x2, mid) < x) lo = mid;
      else hi = mid;
    }
    return at(y1, y2, (lo + hi) / 2);
  };
}

const ease = cubicBezier(0.16, 1, 0.3, 1);

const nextFrame = (run: () => void): (() => void) => {
  if (typeof requestAnimationFrame === 'function') {
    const id = requestAnimationFrame(run);
    return () => cancelAnimationFrame(id);
  }
  const id = setTimeout(run, 16);
  return () => clearTimeout(id);
};

export function useCountUp(target: number): number {
  const reduced = useReducedMotion();
  const [value, setValue] = useState(reduced ? target : 0);
  useEffect(() => {
    if (reduced) {
      setValue(target);
      return undefined;
    }
    setValue(0);
    let cancelFrame = () => {};
    const timer = setTimeout(() => {
      const startedAt = performance.now();
      const frame = () => {
        const progress = Math.min(1, (performance.now() - startedAt) / COUNT_UP_MS);
        setValue(target * ease(progress));
        if (progress < 1) cancelFrame = nextFrame(frame);
      };
      frame();
    }, COUNT_UP_DELAY_MS);
    return () => {
      clearTimeout(timer);
      cancelFrame();
    };
  }, [target, reduced]);
  return value;
}
