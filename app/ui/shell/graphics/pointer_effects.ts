// The pointer effects every page starts once: the cursor light and the opening-ripple tracking.

import { startCursorLight } from './cursor_light';
import { startRippleTracking } from './opening_ripple';
import './graphics.css';

export function startPointerEffects(): void {
  startCursorLight();
  startRippleTracking();
}
