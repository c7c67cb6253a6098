// The places that later parts of the pages fill: the appearance machinery, the graphics level and
// pointer effects, the sidebar's folded state before the first render, and the sound player.

import type { Settings } from './records/generated';

// Start-up: sets the root element's appearance attributes from the stored preferences.
export function startAppearance(): void {}

// Start-up: the graphics level and the pointer-light effects of glass surfaces.
export function startGraphics(): void {}

// Start-up: marks the root element before the first render when the sidebar was left folded.
export function markSidebar(): void {}

// At `init` and after every settings change: the root element's theme, accent, density and
// material from the settings and the window's answer to `native_material`.
export function applyAppearance(_settings: Settings | null, _nativeMaterial: boolean): void {}

// Plays the sound of a kind (`complete`, `failed`, `queue`).
export function playSound(_kind: string): void {}
