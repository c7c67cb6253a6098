import { describe, expect, test } from 'vitest';
import probed from '../../../records/fixtures/PendingCapture.probed.json';
import type { PendingCapture } from '../../shell/records/generated';
import { captureBadges, captureSize, cutError } from './capture_view';

const capture = probed as PendingCapture;

describe('the capture\'s badges', () => {
  const fifty = 'x'.repeat(50);
  test.each([
    ['probing', { probing: true, probeError: 'late' }, [['accent', 'Checking…'], ['plain', 'application/zip'], ['plain', 'example.test']]],
    ['a probe error', { probeError: fifty }, [['danger', `${'x'.repeat(36)}…`], ['plain', 'application/zip'], ['plain', 'example.test']]],
    ['resumable, type up to ";", the final host', { mime: 'text/plain; charset=utf-8', finalUrl: 'https://cdn.example/f' },
      [['success', 'Resumable'], ['plain', 'text/plain'], ['plain', 'cdn.example']]],
    ['not resumable, no type, no host', { resumable: null, mime: null, url: 'magnet:?xt=1', kind: 'torrent' },
      [['warning', 'Not resumable'], ['plain', 'TORRENT']]],
  ] as const)('%s', (_name, change, shown) => {
    const badges = captureBadges({ ...capture, ...change } as PendingCapture);
    expect(badges.map((b) => [b.tone, b.text])).toEqual(shown);
  });

  test('a cut error keeps the whole text as its tooltip; 36 characters are not cut', () => {
    expect(captureBadges({ ...capture, probeError: 'e'.repeat(50) })[0]!.tip).toBe('e'.repeat(50));
    expect(cutError('e'.repeat(36))).toBe('e'.repeat(36));
  });
});

test.each([
  ['before the first answer', null, '…'],
  ['probing with no size', { ...capture, probing: true, size: null }, '…'],
  ['no size', { ...capture, size: null }, 'N/A'],
  ['a size', capture, '1.0 MB'],
])('the size %s', (_name, shown, text) => {
  expect(captureSize(shown)).toBe(text);
});
