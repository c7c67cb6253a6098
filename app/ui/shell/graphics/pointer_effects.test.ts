import { afterEach, describe, expect, test } from 'vitest';
import { LightLayer, SURFACES, lightEnabled } from './cursor_light';
import { rememberedOrigin, rippleIn, RIPPLE_WINDOW_MS } from './opening_ripple';

// An element whose box stands at (left, top) with the size given.
function placed(html: string, box: { left: number; top: number; width: number; height: number }): HTMLElement {
  document.body.insertAdjacentHTML('beforeend', html);
  const el = document.body.lastElementChild as HTMLElement;
  el.getBoundingClientRect = () => ({ ...box, x: box.left, y: box.top, right: box.left + box.width, bottom: box.top + box.height, toJSON: () => ({}) });
  return el;
}

afterEach(() => {
  document.body.innerHTML = '';
  document.documentElement.removeAttribute('style');
  document.documentElement.removeAttribute('data-gfx');
  document.documentElement.className = '';
});

describe('the cursor light', () => {
  test('a fresh surface jumps to the pointer and lights; then the light eases 22 % a frame until within 0.4 px', () => {
    const card = placed('<div class="card"><span>x</span></div>', { left: 100, top: 50, width: 300, height: 200 });
    const layer = new LightLayer(SURFACES);
    expect(layer.step(card.firstElementChild, { x: 110, y: 60 })).toBe(false);
    expect([card.style.getPropertyValue('--gl-x'), card.style.getPropertyValue('--gl-y'), card.style.getPropertyValue('--gl-o')])
      .toEqual(['10.0px', '10.0px', '1']);
    expect(layer.step(card, { x: 210, y: 60 })).toBe(true);
    expect(card.style.getPropertyValue('--gl-x')).toBe('32.0px');
    let frames = 1;
    while (layer.step(card, { x: 210, y: 60 })) frames++;
    expect(frames).toBeLessThan(40);
    expect(Math.abs(110 - Number.parseFloat(card.style.getPropertyValue('--gl-x')))).toBeLessThanOrEqual(0.4);
  });

  test('a still pointer re-hit on the same spot writes nothing again', () => {
    const card = placed('<div class="card"></div>', { left: 100, top: 50, width: 300, height: 200 });
    const layer = new LightLayer(SURFACES);
    layer.step(card, { x: 110, y: 60 });
    const writes: string[] = [];
    const own = card.style.setProperty.bind(card.style);
    card.style.setProperty = (name: string, value: string | null) => {
      writes.push(name);
      own(name, value);
    };
    for (let i = 0; i < 5; i++) expect(layer.step(card, { x: 110, y: 60 })).toBe(false);
    expect(writes).toEqual([]);
    expect(layer.step(card, { x: 150, y: 60 })).toBe(true);
    expect(writes).toEqual(['--gl-x']);
  });

  test('moving to another surface darkens the old one; a place outside any surface clears it', () => {
    const a = placed('<div class="glass"></div>', { left: 0, top: 0, width: 100, height: 100 });
    const b = placed('<div class="gl"></div>', { left: 200, top: 0, width: 100, height: 100 });
    const layer = new LightLayer(SURFACES);
    layer.step(a, { x: 10, y: 10 });
    layer.step(b, { x: 210, y: 10 });
    expect([a.style.getPropertyValue('--gl-o'), b.style.getPropertyValue('--gl-o')]).toEqual(['0', '1']);
    layer.step(document.body, { x: 500, y: 500 });
    expect(b.style.getPropertyValue('--gl-o')).toBe('0');
  });

  test.each([
    ['the defaults', () => {}, true],
    ['reflection at 0.01', (r: HTMLElement) => r.style.setProperty('--gl-k', '0.01'), false],
    ['reflection at 0.02', (r: HTMLElement) => r.style.setProperty('--gl-k', '0.02'), true],
    ['the saver level', (r: HTMLElement) => (r.dataset.gfx = 'saver'), false],
    ['no-blur', (r: HTMLElement) => r.classList.add('no-blur'), false],
  ])('enabled with %s: %s', (_name, change, enabled) => {
    change(document.documentElement);
    expect(lightEnabled()).toBe(enabled);
  });
});

describe('the opening ripple', () => {
  const button = (width: number) => placed('<button></button>', { left: 400, top: 300, width, height: 30 });

  test.each([
    ['a button of 100 px: its centre', 100, { x: 450, y: 315 }],
    ['a button of 160 px: its centre', 160, { x: 480, y: 315 }],
    ['a button of 300 px: the pointer across it', 300, { x: 420, y: 315 }],
  ])('%s', (_name, width, want) => {
    expect(rememberedOrigin({ el: button(width), point: { x: 420, y: 305 }, at: 1000 }, 1500)).toEqual(want);
  });

  test('the pointer beyond a wide control is held to its edge', () => {
    expect(rememberedOrigin({ el: button(300), point: { x: 900, y: 305 }, at: 1000 }, 1000)).toEqual({ x: 700, y: 315 });
  });

  test('a control gone from the page gives the point; a press too long ago gives nothing', () => {
    const gone = button(100);
    gone.remove();
    expect(rememberedOrigin({ el: gone, point: { x: 420, y: 305 }, at: 1000 }, 1000)).toEqual({ x: 420, y: 305 });
    expect(rememberedOrigin({ el: null, point: { x: 1, y: 2 }, at: 1000 }, 1000 + RIPPLE_WINDOW_MS + 1)).toBeNull();
  });

  test('the surface clamps the origin into its box, or falls back to its centre or top centre; the radius reaches the farthest corner', () => {
    const box = { left: 100, top: 100, width: 400, height: 300 };
    expect(rippleIn(box, { x: 150, y: 120 }, 'center')).toEqual({ ox: 50, oy: 20, or: Math.hypot(350, 280) });
    expect(rippleIn(box, { x: 0, y: 900 }, 'center')).toMatchObject({ ox: 0, oy: 300 });
    expect(rippleIn(box, null, 'center')).toEqual({ ox: 200, oy: 150, or: 250 });
    expect(rippleIn(box, null, 'top')).toMatchObject({ ox: 200, oy: 0 });
  });
});
