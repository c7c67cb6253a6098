// The places that later parts of the pages fill: the graphics level and pointer effects, the
// sidebar's folded state before the first render, and the sound player. The appearance is here.

export { applyAppearance } from './appearance/apply_appearance';
import { startInterfaceStyle } from './appearance/interface_style';
import { startSidebarFold } from './appearance/sidebar_fold';
import { startGraphics as startGraphicsLevel } from './graphics/graphics_store';
import { startPointerEffects } from './graphics/pointer_effects';
import { followPageActivity } from './page_activity';
import { playSoundFor } from './sound/page_sound';

// Start-up: the interface style on the root element, before the first render.
export function startAppearance(): void {
  startInterfaceStyle();
}

// Start-up: whether the page is shown and focused (the root's `data-activity`), the graphics level
// and the pointer-light effects of glass surfaces.
export function startGraphics(): void {
  followPageActivity();
  startGraphicsLevel();
  startPointerEffects();
}

// Start-up: marks the root element before the first render when the sidebar was left folded.
export function markSidebar(): void {
  startSidebarFold();
}

// Plays the sound of a kind (`complete`, `failed`, `queue`): the core event `playSound`.
export function playSound(kind: string): void {
  void playSoundFor(kind);
}
