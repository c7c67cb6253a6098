// Dots flowing along a lane at a speed: how many and how fast by `dotFlow`. With reduced motion
// the dots stand still, evenly spread; the lighter graphics levels stop them in the style sheet.

import type { CSSProperties } from 'react';
import { useReducedMotion } from '../../shell/speed/speed_hooks';
import { dotFlow } from './relay_model';

export interface DotFlowProps {
  bytesPerSecond: number | null | undefined;
  /** The flow runs towards the inline start (from the phone on the right to the PC on the left). */
  toStart?: boolean;
  warning?: boolean;
}

export function DotFlow({ bytesPerSecond, toStart = false, warning = false }: DotFlowProps) {
  const still = useReducedMotion();
  const flow = dotFlow(bytesPerSecond);
  const classes = ['dot-flow', toStart ? 'dot-flow--to-start' : '', warning ? 'dot-flow--warning' : '', still ? 'dot-flow--still' : '']
    .filter(Boolean).join(' ');
  return (
    <span className={classes} aria-hidden="true" data-dots={flow?.dots ?? 0}>
      {flow?.delays.map((delay, i) => (
        <span key={i} className="dot-flow__dot" style={{
          '--at': (i / flow.dots).toFixed(3),
          animationDuration: `${flow.passSecs.toFixed(3)}s`,
          animationDelay: `${(-delay).toFixed(3)}s`,
        } as CSSProperties} />
      ))}
    </span>
  );
}
