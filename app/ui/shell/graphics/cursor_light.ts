// The cursor light of glass surfaces: the nearest surface and the nearest control under the pointer
// get `--gl-x`/`--gl-y` (the light's point in their box, px) and `--gl-o` (1 while lit), eased
// toward the pointer one animation frame at a time until both are within 0.4 px. Off at the saver
// level, with `no-blur`, with reduced transparency, or while `--gl-k` is at most 0.01.

import { after } from '../clock';
import { systemPrefers } from '../appearance/apply_appearance';

export const SURFACES = '.glass, .glass-strong, .glass-subtle, .gl, .card, .relay-panel, .speedcard';
export const CONTROLS = '.btn, .tb-btn, .side-item, .gl-c, .chip, .segmented__item, .pulse__btn, .side-foot__status, .relay-card, .card-lit, .row';

const EASE = 0.22;
const SETTLED_PX = 0.4;
const REHIT_MS = 300;

type Point = { x: number; y: number };

// One tracked element and the light's point in it.
export class LightLayer {
  el: Element | null = null;
  at: Point = { x: 0, y: 0 };
  private fresh = false;
  private written = { x: '', y: '' };

  constructor(private readonly selector: string) {}

  // Follows the element under `target`; true while the light is still on its way.
  step(target: Element | null, pointer: Point): boolean {
    const el = target?.closest(this.selector) ?? null;
    if (el !== this.el) {
      this.clear();
      this.el = el;
      this.fresh = el !== null;
    }
    if (!this.el) return false;
    const box = this.el.getBoundingClientRect();
    const goal = { x: pointer.x - box.left, y: pointer.y - box.top };
    this.at = this.fresh ? goal : { x: this.at.x + (goal.x - this.at.x) * EASE, y: this.at.y + (goal.y - this.at.y) * EASE };
    const style = (this.el as HTMLElement).style;
    // Values written only when they change: a still pointer re-hit on the same spot restyles and
    // repaints nothing.
    const x = `${this.at.x.toFixed(1)}px`;
    const y = `${this.at.y.toFixed(1)}px`;
    if (this.fresh || x !== this.written.x) style.setProperty('--gl-x', x);
    if (this.fresh || y !== this.written.y) style.setProperty('--gl-y', y);
    this.written = { x, y };
    if (this.fresh) style.setProperty('--gl-o', '1');
    this.fresh = false;
    return Math.abs(goal.x - this.at.x) + Math.abs(goal.y - this.at.y) > SETTLED_PX;
  }

  clear(): void {
    (this.el as HTMLElement | null)?.style?.setProperty('--gl-o', '0');
    this.el = null;
    this.written = { x: '', y: '' };
  }
}

export function lightEnabled(root: HTMLElement = document.documentElement): boolean {
  const k = Number.parseFloat(root.style.getPropertyValue('--gl-k'));
  return (Number.isFinite(k) ? k : 1) > 0.01 && root.dataset.gfx !== 'saver' && !root.classList.contains('no-blur')
    && !systemPrefers('(prefers-reduced-transparency: reduce)');
}

let started = false;

export function startCursorLight(): void {
  if (started) return;
  started = true;
  const root = document.documentElement;
  const layers = [new LightLayer(SURFACES), new LightLayer(CONTROLS)];
  let enabled = lightEnabled(root);
  let pointer: Point | null = null;
  let target: Element | null = null;
  let frame = 0;
  let rehitting = false;

  const clear = () => {
    pointer = null;
    target = null;
    for (const layer of layers) layer.clear();
  };
  const run = () => {
    frame = 0;
    if (!enabled || !pointer) return;
    let moving = false;
    for (const layer of layers) moving = layer.step(target, pointer) || moving;
    if (moving) frame = requestAnimationFrame(run);
  };
  const request = () => {
    if (!frame && enabled) frame = requestAnimationFrame(run);
  };
  const rehit = () => {
    if (!pointer) return;
    target = document.elementFromPoint(pointer.x, pointer.y);
    request();
  };
  // The timer's re-hit of the still pointer. Its hit test waits for the next frame to be drawn:
  // the layout is clean then, so it never forces the layout of what changed since (new figures, a
  // running transition), which the frame lays out anyway. It asks for a frame only when another
  // element is under the pointer: a frame for nothing would be drawn again (by the compositor
  // too) three times a second.
  const rehitLoop = () => {
    rehitting = false;
    if (!pointer || !enabled || document.visibilityState === 'hidden') return;
    rehitting = true;
    after(REHIT_MS, () => requestAnimationFrame(() => after(0, look)));
  };
  const look = () => {
    if (pointer && enabled) {
      const hit = document.elementFromPoint(pointer.x, pointer.y);
      if (hit !== target) {
        target = hit;
        request();
      }
    }
    rehitLoop();
  };

  new MutationObserver(() => {
    const now = lightEnabled(root);
    if (now === enabled) return;
    enabled = now;
    if (!enabled) {
      for (const layer of layers) layer.clear();
    } else if (pointer && !rehitting) rehitLoop();
  }).observe(root, { attributes: true, attributeFilter: ['data-gfx', 'class', 'style'] });

  window.addEventListener('pointermove', (e) => {
    if (e.pointerType === 'touch') return;
    pointer = { x: e.clientX, y: e.clientY };
    target = e.target instanceof Element ? e.target : null;
    request();
    if (!rehitting) rehitLoop();
  }, { passive: true });
  window.addEventListener('scroll', rehit, { capture: true, passive: true });
  document.documentElement.addEventListener('pointerleave', clear);
  window.addEventListener('blur', clear);
}
