import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DownloadItem, JobProgress } from '../../shell/records/generated';
import { SOFTWARE_REFRESH_MS } from '../../shell/graphics/software';
import { itemStore } from '../../shell/stores/item_store';
import { FullCard, type CardHandlers } from './PulseCardView';

const noop: CardHandlers = { onEnter() {}, onLeave() {}, onDismiss() {}, onCompact() {}, onToggle() {} };

const item = (status: DownloadItem['status'], downloaded: number, extra: Partial<DownloadItem> = {}): DownloadItem => ({
  id: 'a', kind: 'http', url: 'https://example.org/a.iso', finalUrl: null, fileName: 'a.iso', saveDir: '/home/u/Downloads/Programs',
  size: 10_000, downloaded, status, error: null, category: 'programs', queueId: 'main', description: '', referer: null, addedAt: 0,
  lastTryAt: null, finishedAt: null, resumable: true, relayCompatible: null, connections: 4, speedLimit: 0, checksum: null,
  trashed: false, position: 1, mirrors: [], grabberProject: null, media: null, ...extra,
});

const show = (it: DownloadItem, progress?: Partial<JobProgress>) => {
  itemStore.setState({
    items: { a: it },
    progress: progress ? { a: { id: 'a', status: it.status, downloaded: it.downloaded, size: it.size, speed: 0, etaSecs: null, connections: 1, detail: null, ...progress } } : {},
  });
  return render(<FullCard card={{ id: 'a', since: 0, phase: 'active' }} expanded={false} handlers={noop} stacked={false} />);
};

afterEach(() => {
  cleanup();
  itemStore.setState({ items: {}, progress: {} });
});

describe('pulse card', () => {
  it.each([
    ['at 99.95 %', item('downloading', 9_995), { speed: 100 }],
    ['in processing', item('processing', 4_000), {}],
  ] as const)('%s shows Finalizing…, 100%% and a full ring, with neither pause nor dismiss', (_, it, progress) => {
    const { container } = show(it, progress);
    expect(screen.getByText(/Finalizing…/)).toBeTruthy();
    expect(screen.getByText('100%')).toBeTruthy();
    expect(container.querySelector('[data-ring]')?.getAttribute('data-ring')).toBe('100');
    expect(screen.queryByLabelText('Pause')).toBeNull();
    expect(screen.queryByLabelText('Dismiss')).toBeNull();
  });

  it('a done card names the last two pieces of the save folder with its own separator', () => {
    show(item('completed', 10_000));
    expect(screen.getByText(/Saved to Downloads\/Programs/)).toBeTruthy();
    expect(screen.getByText('Download complete')).toBeTruthy();
  });

  it('a running card shows the floored percentage, the bytes and both pause and dismiss', () => {
    show(item('downloading', 4_567), { speed: 2048 });
    expect(screen.getByText('45%')).toBeTruthy();
    expect(screen.getByLabelText('Pause')).toBeTruthy();
    expect(screen.getByLabelText('Dismiss')).toBeTruthy();
  });
});

describe('pulse card glides', () => {
  it('its ring and bar glide over a step of one percent or more and move at once over a smaller one', () => {
    const { container } = show(item('downloading', 1_000), { speed: 100 });
    const gliding = () => [
      container.querySelector('.pulse-ring')!.classList.contains('is-gliding'),
      container.querySelector('.pulse-card__bar')!.classList.contains('is-gliding'),
    ];
    expect(gliding()).toEqual([false, false]);
    // Sizes of 10,000 bytes: 100 bytes are 1 % of the ring and the bar.
    for (const [downloaded, glides] of [[1_050, false], [1_150, true], [1_160, false], [5_000, true]] as const) {
      act(() => itemStore.getState().handleCoreEvent({
        type: 'progress', payload: [{ id: 'a', status: 'downloading', downloaded, size: 10_000, speed: 100, etaSecs: null, connections: 1, detail: null }],
      }));
      expect([downloaded, ...gliding()]).toEqual([downloaded, glides, glides]);
    }
  });

  it('in a window drawn in software neither glides, however large the step', () => {
    document.documentElement.classList.add('gfx-software');
    // Such a window takes one progress event a second.
    vi.useFakeTimers();
    try {
      const { container } = show(item('downloading', 1_000), { speed: 100 });
      for (const downloaded of [1_150, 5_000, 9_900]) {
        act(() => {
          itemStore.getState().handleCoreEvent({
            type: 'progress', payload: [{ id: 'a', status: 'downloading', downloaded, size: 10_000, speed: 100, etaSecs: null, connections: 1, detail: null }],
          });
          vi.advanceTimersByTime(SOFTWARE_REFRESH_MS);
        });
        expect([downloaded, container.querySelector('.pulse-ring.is-gliding, .pulse-card__bar.is-gliding')]).toEqual([downloaded, null]);
        expect(container.querySelector<HTMLElement>('.pulse-card__bar > span')!.style.width).toBe(`${downloaded / 100}%`);
      }
    } finally {
      vi.useRealTimers();
      document.documentElement.classList.remove('gfx-software');
    }
  });
});
