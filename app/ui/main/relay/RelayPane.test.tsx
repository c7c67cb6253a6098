// The relay pane on a test relay: the switch's rule, the collapsed capsule, the pairing code,
// the phone's texts as text, the unavailable relay, a download's card, and the fast polling.
import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { pageActivity } from '../../shell/page_activity';
import { testSpeed, type TestSpeed } from '../../shell/speed/fixtures/test_speed';
import { formatSpeed } from '../../texts';
import { RELAY_PANEL_KEY } from './relay_panel_fold';
import { RelayPane } from './RelayPane';

const MB = 1024 * 1024;
const phone = { deviceId: 'p1', name: 'Pixel 8', os: 'Android 15', appVersion: '1.4.0' };
const snapshot = (extra: Record<string, unknown> = {}) => ({
  source: 'native', link: 'ready', enabled: false, device: phone, account: { signedIn: true, email: 'a@example.test' },
  coordination: { connected: true, phoneOnline: true }, usb: { connected: true, label: 'Pixel 8 (MTP)' }, ...extra,
});

let speed: TestSpeed;
function show(raw: unknown) {
  speed = testSpeed();
  speed.backend.answer = raw;
  speed.receive(raw);
  return speed.show(<RelayPane />);
}
const button = (name: string) => screen.getByRole('button', { name });

beforeEach(() => window.localStorage.clear());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('"Enable Relay"', () => {
  test.each([
    ['disconnected', true, false],
    ['connecting', true, false],
    ['pairing', true, false],
    ['failed', true, false],
    ['paired', true, true],
    ['ready', true, true],
    ['downloading', true, true],
    ['paused', true, true],
    ['ready', false, false],
  ])('link %s, available %s: enabled %s', (link, available, enabled) => {
    show(available ? snapshot({ link }) : { source: 'unavailable', sourceDetail: 'not here' });
    const enable = button('Enable Relay');
    expect(enable.hasAttribute('disabled')).toBe(!enabled);
    expect(enable.dataset.tip).toBe(enabled ? undefined : 'Pair a phone first');
  });

  test('sends enable; while a command runs every command button is disabled', async () => {
    show(snapshot({ link: 'ready' }));
    fireEvent.click(button('Enable Relay'));
    expect(speed.backend.commands).toEqual(['enable']);
    expect(button('Enable Relay').hasAttribute('disabled')).toBe(true);
    expect(button('Disconnect').hasAttribute('disabled')).toBe(true);
    await act(async () => {});
    expect(button('Disconnect').hasAttribute('disabled')).toBe(false);
  });

  test('on, "Disable Relay" and, while downloading, "Pause"; paused, "Resume"', () => {
    show(snapshot({ link: 'downloading', enabled: true }));
    fireEvent.click(button('Pause'));
    fireEvent.click(button('Disable Relay'));
    expect(speed.backend.commands).toEqual(['pause']);
    cleanup();
    show(snapshot({ link: 'paused', enabled: true }));
    expect(screen.queryByRole('button', { name: 'Pause' })).toBeNull();
    fireEvent.click(button('Resume'));
    expect(speed.backend.commands).toEqual(['resume']);
  });
});

describe('the capsule', () => {
  test('"collapsed" in vandu.relayPanel shows the capsule with the live total instead of the body', () => {
    window.localStorage.setItem(RELAY_PANEL_KEY, 'collapsed');
    show(snapshot({ link: 'downloading', enabled: true }));
    act(() => speed.speeds({ relay: true, combined: 5 * MB, pc: 2 * MB, phone: 3 * MB }));
    const panel = document.querySelector<HTMLElement>('[data-part="relay-panel"]')!;
    expect(panel.querySelector('[data-total]')?.textContent).toBe(formatSpeed(5 * MB));
    expect(panel.querySelector('.relay-panel__body')).toBeNull();
    fireEvent.click(within(panel).getByRole('button', { name: 'Expand' }));
    expect(window.localStorage.getItem(RELAY_PANEL_KEY)).toBe('expanded');
    expect(panel.querySelector('[data-total]')).toBeNull();
    expect(within(panel).getByRole('img', { name: 'PC and phone share of the internet speed' })).toBeTruthy();
    expect([...panel.querySelectorAll('.relay-stat__value')].map((v) => v.textContent))
      .toEqual([formatSpeed(5 * MB), formatSpeed(2 * MB), formatSpeed(3 * MB), '—']);
  });

  test('open without a live relay: dashes, "Nothing to measure right now" under the first three; no total while the relay is idle', () => {
    show(snapshot());
    const panel = document.querySelector<HTMLElement>('[data-part="relay-panel"]')!;
    expect(panel.dataset.open).toBe('true');
    expect([...panel.querySelectorAll('.relay-stat__value')].map((v) => v.textContent)).toEqual(['—', '—', '—', '—']);
    expect(panel.querySelectorAll('.relay-stat__hint')).toHaveLength(3);
    expect(within(panel).getByText('Pixel 8')).toBeTruthy();
  });

  test('a failed command shows its message in a bad note', async () => {
    show(snapshot({ link: 'ready' }));
    speed.backend.commandFailure = 'Unknown Relay command';
    fireEvent.click(button('Enable Relay'));
    await act(async () => {});
    expect(document.querySelector('[data-note="error"]')?.textContent).toBe('Unknown Relay command');
  });
});

test('pairing: the code in two groups of three and the two buttons', () => {
  show(snapshot({ link: 'pairing', pairingCode: '482913', device: null }));
  const code = document.querySelector('[data-code]')!;
  expect([...code.querySelectorAll('span')].map((s) => s.textContent)).toEqual(['482', '913']);
  expect(code.textContent).toBe('482 913');
  expect(screen.getByText('Check this code matches your phone')).toBeTruthy();
  fireEvent.click(button('Codes match — Pair'));
  expect(speed.backend.commands).toEqual(['approve_pairing']);
});

test('"Decline" sends reject_pairing', () => {
  show(snapshot({ link: 'pairing', pairingCode: '482913', device: null }));
  fireEvent.click(button('Decline'));
  expect(speed.backend.commands).toEqual(['reject_pairing']);
});

test('every text the phone supplies shows as text; a reason without a label as it came', () => {
  const markup = '<img src=x onerror="window.hit=1">';
  show(snapshot({
    device: { deviceId: 'p1', name: markup, os: `${markup}os`, appVersion: 7 },
    usb: { connected: true, label: `${markup}usb` },
    network: { independence: 'separate', pc: { transport: 'ethernet' }, phone: { workerTransport: `${markup}t`, operator: `${markup}op`,
      notReady: ['airplane_mode', `${markup}code`] } },
    error: `${markup}error`,
  }));
  expect(document.querySelector('img')).toBeNull();
  const text = document.body.textContent!;
  for (const shown of [markup, `${markup}os`, `Connected · ${markup}usb`, `${markup}t · ${markup}op`, `${markup}error`]) {
    expect(text).toContain(shown);
  }
  expect(document.querySelector('[data-note="not-ready"]')?.textContent).toBe(`Phone is in airplane mode · ${markup}code`);
  // an app version that is no text shows the dash
  expect(within(document.querySelector<HTMLElement>('[data-part="device"]')!).getAllByText('—')).toHaveLength(1);
});

test('no relay service: the detail, "Unavailable", "—", no phone information, "Enable Relay" disabled', () => {
  show({ source: 'unavailable', sourceDetail: 'The relay service is not running' });
  expect(document.querySelector('[data-card="unavailable"]')?.textContent).toBe('Relay unavailableThe relay service is not running');
  expect(document.querySelector('.relay-fold')?.classList.contains('relay-fold--open')).toBe(true);
  expect(document.querySelector('[data-pill="link"]')?.textContent).toBe('Unavailable');
  expect(document.querySelector('[data-pill="network"]')?.textContent).toBe('—');
  expect(screen.getByText('No phone information while Relay is unavailable.')).toBeTruthy();
  expect(screen.queryByRole('button', { name: 'Disconnect' })).toBeNull();
  expect(button('Enable Relay').hasAttribute('disabled')).toBe(true);
});

test('signed out: the relay sign-in card', () => {
  show(snapshot({ account: { signedIn: false, email: null }, device: null, link: 'disconnected' }));
  expect(document.querySelector('[data-card="relay-sign-in"]')).not.toBeNull();
  expect(screen.queryByRole('button', { name: 'Disconnect' })).toBeNull();
});

test('the same connection: the warning strip and block; "Continue anyway" acknowledges, "Cancel Relay" disables', () => {
  show(snapshot({ network: { independence: 'likely_same', pc: null, phone: null, sameNetworkAcknowledged: false } }));
  expect(screen.getByText('Both lanes appear to start from the same internet connection.')).toBeTruthy();
  fireEvent.click(button('Continue anyway'));
  expect(speed.backend.commands).toEqual(['acknowledge_same_network']);
  cleanup();
  show(snapshot({ network: { independence: 'likely_same', sameNetworkAcknowledged: true } }));
  expect(document.querySelector('[data-part="same-network"]')).toBeNull();
});

describe('a download card', () => {
  const chunks = [
    { id: 1, worker: 'phone', state: 'committed', start: 0, end: 1048575 },
    { id: 2, worker: 'phone', state: 'downloading', start: 1048576, end: 2097151, downloaded: 524288, phase: 'waiting_usb', retries: 2 },
    { id: 3, worker: 'pc', state: 'committed', start: 2097152, end: 3145727 },
    { id: 4, worker: 'phone', state: 'failed', start: 3145728, end: 4194303, reason: 'timed out' },
  ];
  test('a total size of 0 shows 0 %; the chunk cells, their fill and tooltips; the legend counts', () => {
    show(snapshot({ link: 'downloading', downloads: [{ id: 'r1', itemId: 'i1', fileName: 'a.bin', state: 'downloading', totalSize: 0, chunks }] }));
    const card = document.querySelector<HTMLElement>('[data-relay-download="r1"]')!;
    expect(card.querySelector('.relay-download__percent')?.textContent).toBe('0%');
    const cells = [...card.querySelectorAll<HTMLElement>('.relay-cell')];
    expect(cells.map((c) => c.style.getPropertyValue('--fill'))).toEqual(['1.000', '0.500', '1.000', '0.000']);
    expect(cells[1]!.dataset.tip).toBe('#2 · Phone · Phone downloading (waiting for USB space) · 1.0 MB–2.0 MB · retry 2');
    expect(cells[3]!.dataset.tip).toBe('#4 · Phone · Handed back to PC · 3.0 MB–4.0 MB · timed out');
    const legend = [...card.querySelectorAll('.relay-legend li')].map((li) => li.textContent);
    expect(legend).toEqual(['Phone downloading 1', 'Ready on phone 0', 'Sending over USB 0', 'Committed 2', 'Handed back to PC 1', 'PC chunk']);
  });

  test('a card far from the view keeps the record it drew, and catches up when it comes near', () => {
    const observed = new Map<Element, (entries: { isIntersecting: boolean }[]) => void>();
    class FakeObserver {
      constructor(private readonly callback: (entries: { isIntersecting: boolean }[]) => void) {}
      observe(el: Element) {
        observed.set(el, this.callback);
      }
      disconnect() {}
    }
    vi.stubGlobal('IntersectionObserver', FakeObserver);
    try {
      const at = (committedBytes: number) => snapshot({ link: 'downloading', downloads: ['near', 'far'].map((id) => (
        { id, itemId: id, fileName: `${id}.bin`, state: 'downloading', totalSize: 4 * MB, committedBytes, chunks })) });
      show(at(MB));
      const card = (id: string) => document.querySelector<HTMLElement>(`[data-relay-download="${id}"]`)!;
      const percent = (id: string) => card(id).querySelector('.relay-download__percent')?.textContent;
      act(() => observed.get(card('far'))!([{ isIntersecting: false }]));
      act(() => speed.receive(at(3 * MB)));
      expect([percent('near'), percent('far')]).toEqual(['75%', '25%']);
      act(() => observed.get(card('far'))!([{ isIntersecting: true }]));
      expect(percent('far')).toBe('75%');
    } finally {
      vi.unstubAllGlobals();
    }
  });

  test('completed: every stage checked and the time saved', () => {
    show(snapshot({ downloads: [{ id: 'r1', itemId: 'i1', fileName: 'a.bin', state: 'completed', totalSize: 4 * MB, committedBytes: 4 * MB, chunks,
      timeSaved: { confidence: 'measured', withoutSecs: 40, withSecs: 25, savedSecs: 15, percent: 37.5 } }] }));
    const card = document.querySelector<HTMLElement>('[data-relay-download="r1"]')!;
    expect(card.querySelector('.relay-download__percent')?.textContent).toBe('100%');
    expect([...card.querySelectorAll<HTMLElement>('.relay-stage')].map((s) => s.dataset.mark)).toEqual(['done', 'done', 'done', 'done']);
    expect(card.querySelector('.time-saved')).not.toBeNull();
    expect(card.textContent).toContain('38% faster');
  });
});

test('the pane polls every 500 ms while shown, and not after', async () => {
  vi.useFakeTimers();
  const view = show(snapshot());
  await act(() => vi.advanceTimersByTimeAsync(0));
  const first = speed.backend.snapshots;
  await act(() => vi.advanceTimersByTimeAsync(500));
  expect(speed.backend.snapshots).toBe(first + 1);
  view.unmount();
  await act(() => vi.advanceTimersByTimeAsync(5000));
  expect(speed.backend.snapshots).toBe(first + 1);
});

test('while its window is hidden the pane polls nothing; shown again it polls at once and every 500 ms', async () => {
  vi.useFakeTimers();
  show(snapshot());
  await act(() => vi.advanceTimersByTimeAsync(0));
  try {
    act(() => pageActivity.setState({ shown: false }));
    const hidden = speed.backend.snapshots;
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(speed.backend.snapshots).toBe(hidden);
    act(() => pageActivity.setState({ shown: true }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(speed.backend.snapshots).toBe(hidden + 1);
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(speed.backend.snapshots).toBe(hidden + 2);
  } finally {
    pageActivity.setState({ shown: true });
  }
});

describe('the dots along the lanes', () => {
  const running = () => snapshot({ link: 'downloading', enabled: true, speeds: { pc: 2 * MB, phoneMobile: 20 * MB, phoneUsb: 512 } });
  test('flow at the lanes\' speeds (none at 1024 B/s or less), and stand still with reduced motion', () => {
    show(running());
    const lanes = [...document.querySelectorAll<HTMLElement>('[data-lane] .dot-flow')];
    expect(lanes.map((l) => l.dataset.dots)).toEqual(['2', '4', '0']);
    expect(lanes[0]!.classList.contains('dot-flow--still')).toBe(false);
    expect(lanes[0]!.querySelector<HTMLElement>('.dot-flow__dot')!.style.animationDuration).not.toBe('');
    cleanup();
    document.documentElement.classList.add('reduce-motion');
    try {
      show(running());
      expect([...document.querySelectorAll('[data-lane] .dot-flow')].every((l) => l.classList.contains('dot-flow--still'))).toBe(true);
    } finally {
      document.documentElement.classList.remove('reduce-motion');
    }
  });
});

test('where the time went: durations, the USB read speed and the last three hand-backs', () => {
  show(snapshot({ downloads: [{ id: 'r1', itemId: 'i1', fileName: 'a.bin', state: 'downloading', totalSize: MB, elapsedMs: 65_000,
    timing: { usbMs: 2000, usbBytes: 4 * MB, verifyMs: 1000 }, releases: ['one', 'two', 'three', 'four'] }] }));
  const rows = [...document.querySelectorAll('.relay-timing .relay-row')].map((r) => r.textContent);
  expect(rows).toContain('Elapsed1:05');
  expect(rows).toContain(`USB read0:02 · ${formatSpeed(2 * MB)}`);
  expect(rows).toContain('PC receiving—');
  expect(rows).toContain('Handed backtwo · three · four');
});
