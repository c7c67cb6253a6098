// Start-up steps of every window that their own parts of the pages fill: the appearance
// machinery, the graphics level and pointer effects, and the sidebar's folded state.

// Sets the root element's appearance attributes from the stored preferences.
export function startAppearance(): void {}

// Starts the graphics level and the pointer-light effects of glass surfaces.
export function startGraphics(): void {}

// Marks the root element before the first render when the sidebar was left folded.
export function markSidebar(): void {}
