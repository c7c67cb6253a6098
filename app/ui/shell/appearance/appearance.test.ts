import { beforeEach, describe, expect, test, vi } from 'vitest';
import { applyAppearance, rootAppearance } from './apply_appearance';
import { getInterfaceStyle, setInterfaceStyle, startInterfaceStyle, subscribeInterfaceStyle, uiStyleKey } from './interface_style';
import type { Settings } from '../records/generated';

const dark = { dark: true, reducedMotion: false };

describe('the root element from the appearance settings', () => {
  test.each([
    ['system follows a dark system', { theme: 'system' }, dark, { theme: 'dark' }],
    ['system follows a light system', { theme: 'system' }, { dark: false, reducedMotion: false }, { theme: 'light' }],
    ['light stands for itself', { theme: 'light' }, dark, { theme: 'light' }],
    ['graphite exactly', { accent: 'graphite' }, dark, { accent: 'graphite' }],
    ['any other accent text is nuvex', { accent: 'Graphite' }, dark, { accent: 'nuvex' }],
    ['an empty accent is nuvex', { accent: '' }, dark, { accent: 'nuvex' }],
    ['compact density', { density: 'compact' }, dark, { density: 'compact' }],
    ['reduced transparency removes blur', { reduceTransparency: true }, dark, { noBlur: true }],
    ['a view without backdrop filters gets no blur', {}, { ...dark, backdrop: false }, { noBlur: true }],
    ['a view with backdrop filters keeps the glass', {}, { ...dark, backdrop: true }, { noBlur: false }],
    ['motion reduced', { motion: 'reduced' }, dark, { reduceMotion: true }],
    ['motion system follows the system', { motion: 'system' }, { dark: true, reducedMotion: true }, { reduceMotion: true }],
    ['motion full ignores the system', { motion: 'full' }, { dark: true, reducedMotion: true }, { reduceMotion: false }],
    ['the graphics level asks for stillness: motion system is reduced', { motion: 'system' }, { ...dark, quiet: true }, { reduceMotion: true }],
    ['the graphics level asks for stillness: motion full is not', { motion: 'full' }, { ...dark, quiet: true }, { reduceMotion: false }],
    ['window material without native material', { windowMaterial: true }, dark, { windowMaterial: false }],
  ] as const)('%s', (_name, appearance, system, want) => {
    expect(rootAppearance(appearance as never, false, system)).toMatchObject(want);
  });

  test('window material with native material', () => {
    expect(rootAppearance({ windowMaterial: true }, true, dark).windowMaterial).toBe(true);
  });

  test('apply sets the attributes and classes, and a query the engine does not know counts as dark', () => {
    const settings = { appearance: { theme: 'system', accent: 'graphite', density: 'compact', motion: 'reduced', reduceTransparency: true, windowMaterial: true } } as unknown as Settings;
    applyAppearance(settings, false);
    const root = document.documentElement;
    expect([root.dataset.theme, root.dataset.accent, root.dataset.density]).toEqual(['dark', 'graphite', 'compact']);
    expect([...root.classList].sort()).toEqual(['no-blur', 'reduce-motion']);
    applyAppearance(null, true);
    expect([root.dataset.accent, root.dataset.density, root.classList.length]).toEqual(['nuvex', 'comfortable', 0]);
  });
});

describe('the interface style', () => {
  beforeEach(() => window.localStorage.clear());

  test.each([
    [null, 'glass'],
    ['classic', 'classic'],
    ['Classic', 'glass'],
    ['glass', 'glass'],
  ])('stored %s reads as %s', (stored, style) => {
    if (stored !== null) window.localStorage.setItem(uiStyleKey, stored);
    expect(getInterfaceStyle()).toBe(style);
  });

  test('one style element at a time, each made once; classic drops the folded sidebar; listeners hear it', () => {
    const heard: string[] = [];
    const off = subscribeInterfaceStyle((s) => heard.push(s));
    startInterfaceStyle();
    startInterfaceStyle();
    const glass = document.getElementById('vandu-glass');
    expect(glass?.parentNode).toBe(document.head);
    document.documentElement.dataset.sidebar = 'collapsed';
    setInterfaceStyle('classic');
    expect(document.getElementById('vandu-glass')).toBeNull();
    expect(document.getElementById('vandu-classic')?.parentNode).toBe(document.head);
    expect(document.documentElement.dataset.ui).toBe('classic');
    expect(document.documentElement.dataset.sidebar).toBeUndefined();
    expect(window.localStorage.getItem(uiStyleKey)).toBe('classic');
    setInterfaceStyle('glass');
    expect(document.getElementById('vandu-glass')).toBe(glass);
    expect(document.querySelectorAll('style[id^="vandu-"]').length).toBe(1);

    // Another window's change arrives as a storage event.
    window.localStorage.setItem(uiStyleKey, 'classic');
    window.dispatchEvent(new StorageEvent('storage', { key: uiStyleKey, newValue: 'classic' }));
    expect(document.documentElement.dataset.ui).toBe('classic');
    off();
    expect(heard).toEqual(['glass', 'classic', 'glass', 'classic']);
  });

  test('a storage that refuses writes still applies the style to this page', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    setInterfaceStyle('classic');
    expect(document.documentElement.dataset.ui).toBe('classic');
  });
});
