// Waiting until a page's animations that end have ended. An animation cancelled while it is
// waited on (its element re-rendered or removed) rejects its `finished` with an AbortError: for
// the waiter it has ended as well.

import type { Page } from 'playwright-core';

// Every finite animation of the document, or of the elements that match `selector`, has finished
// or been cancelled (endless ones, such as a flow of dots, are not waited for).
export const finiteAnimationsEnded = (page: Page, selector?: string): Promise<void> =>
  page.evaluate((within) => {
    const animations = within
      ? [...document.querySelectorAll(within)].flatMap((element) => element.getAnimations())
      : document.getAnimations();
    return Promise.all(animations.filter((a) => a.effect?.getTiming().iterations !== Infinity)
      .map((a) => a.finished.catch(() => undefined))).then(() => undefined);
  }, selector);
