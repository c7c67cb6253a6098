// A spy on the page's audio elements, installed before the page's scripts run: every play and
// pause call is recorded with what the element plays (its `data-sound`, else its address), its
// volume and its position, and nothing sounds.

import type { BrowserContext, Page } from 'playwright-core';

export type Heard = { what: 'play' | 'pause'; sound: string; volume: number; at: number };

declare global {
  interface Window {
    __heard?: Heard[];
  }
}

export async function spyOnAudio(context: BrowserContext): Promise<void> {
  await context.addInitScript(() => {
    const heard: Heard[] = [];
    window.__heard = heard;
    const note = (what: Heard['what'], el: HTMLMediaElement) =>
      heard.push({ what, sound: el.dataset.sound ?? el.src, volume: el.volume, at: el.currentTime });
    HTMLMediaElement.prototype.play = function play(this: HTMLMediaElement) {
      note('play', this);
      return Promise.resolve();
    };
    HTMLMediaElement.prototype.pause = function pause(this: HTMLMediaElement) {
      note('pause', this);
    };
  });
}

// "play complete.wav", "pause custom:/a/b.ogg", ... in order.
export const heard = (page: Page) => page.evaluate(() => window.__heard!.map((h) => `${h.what} ${h.sound}`));
