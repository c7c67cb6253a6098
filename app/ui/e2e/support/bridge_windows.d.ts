// The test bridge's virtual windows as pages (testing/gui/bridge_windows.mjs), for scenarios.
declare module '*/bridge_windows.mjs' {
  import type { Browser, Page } from 'playwright-core';

  // `opened` alone: a web address the program asked the desktop to open.
  export type ControlFrame = { window?: string; label?: string; route?: string; ok?: boolean; error?: string; opened?: string };
  export type BridgeWindows = {
    frames: ControlFrame[];
    until(test: (frame: ControlFrame, index: number) => boolean, options?: { limit?: number }): Promise<ControlFrame>;
    page(label: string, options?: { limit?: number }): Promise<Page>;
    queueDialog(answer: unknown): Promise<void>;
    close(): Promise<void>;
  };
  export function followWindows(
    browser: Browser,
    options: { url: string; token: string; onPage?: (page: Page, label: string) => void },
  ): Promise<BridgeWindows>;
}
