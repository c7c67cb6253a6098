// @vitest-environment jsdom
import { screen } from '@testing-library/react';
import { describe, expect, test } from 'vitest';
import { MB } from './fixtures/relay_fixtures';
import { testSpeed } from './fixtures/test_speed';
import { SpeedSplit } from './SpeedSplit';
import { relaySplitTooltip, speedParts, speedValueText } from './speed_text';

describe('SpeedSplit', () => {
  test('shows nothing without live relay downloads', () => {
    const speed = testSpeed();
    speed.speeds({ relay: false, pc: MB, combined: MB });
    expect(speed.show(<SpeedSplit />).container.innerHTML).toBe('');
  });

  test('PC + phone = total, with the USB speed when asked', () => {
    const speed = testSpeed();
    speed.speeds({ relay: true, pc: 0, phone: null, combined: 1.5 * MB, usb: 3 * MB });
    speed.show(<SpeedSplit showUsb className="bar" />);
    const group = screen.getByRole('group', { name: 'Download speed by source' });
    expect(group.className).toBe('speed-split bar');
    expect(group.textContent).toBe('PC 0 B/s+Phone —=1.5 MB/s 3.0 MB/s');
    expect(group.querySelector('strong')?.textContent).toBe('1.5 MB/s');
    expect(document.querySelector('[data-tip="Copying from your phone over USB"]')).toBeTruthy();
  });
});

test.each([
  { value: null, dash: false, expected: '—' },
  { value: 0, dash: false, expected: '0 B/s' },
  { value: 0, dash: true, expected: '—' },
  { value: 2048, dash: false, expected: '2.0 KB/s' },
])('speed value $value (0 as dash: $dash) → $expected', ({ value, dash, expected }) => {
  expect(speedValueText(value, dash)).toBe(expected);
});

test.each([
  { value: null, figure: '0', unit: 'B/s' },
  { value: 0, figure: '0', unit: 'B/s' },
  { value: 500, figure: '500', unit: 'B/s' },
  { value: 1.5 * MB, figure: '1.5', unit: 'MB/s' },
])('large digits of $value: $figure $unit', ({ value, figure, unit }) => {
  expect(speedParts(value)).toEqual({ figure, unit });
});

test.each([
  { split: { pc: MB, phone: 3 * MB, combined: 4 * MB }, expected: 'PC 1.0 MB/s + Phone 3.0 MB/s' },
  { split: { pc: 0, phone: null, combined: 0 }, expected: 'PC 0 B/s + Phone —' },
])('the list tooltip of $split: $expected', ({ split, expected }) => {
  expect(relaySplitTooltip(split)).toBe(expected);
});
