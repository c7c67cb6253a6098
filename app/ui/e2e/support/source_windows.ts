// The program's windows that take a source (`torrent`, `model`), opened and closed through the
// test bridge, each step waiting for its own frame on the control connection: a label opened
// before is reported again.

import type { Page } from 'playwright-core';
import type { BridgeWindows } from '../../../testing/gui/bridge_windows.mjs';
import { invokeIn } from './backend';

// A window's id for a source: the source's bytes in hex.
export const hex = (text: string) => [...new TextEncoder().encode(text)].map((b) => b.toString(16).padStart(2, '0')).join('');

// Opens the `kind` window for `source` from `main`; its page once its frame shows, at `size`.
export async function openSourceWindow(windows: BridgeWindows, main: Page, kind: string, source: string,
  size: { width: number; height: number }): Promise<{ page: Page; label: string }> {
  const label = `${kind}-${hex(source)}`;
  const before = windows.frames.length;
  await invokeIn(main, 'open_window', { kind, id: hex(source) });
  await windows.until((frame, index) => index >= before && frame.window === 'opened' && frame.label === label);
  const page = await windows.page(label);
  await page.setViewportSize(size);
  await page.locator(`[data-frame="${kind}"]`).waitFor({ timeout: 30_000 });
  return { page, label };
}

// Runs the step that closes the window, then waits until the window has closed.
export async function closedBy(windows: BridgeWindows, label: string, step: () => Promise<void>): Promise<void> {
  const before = windows.frames.length;
  await step();
  await windows.until((frame, index) => index >= before && frame.window === 'closed' && frame.label === label);
}
