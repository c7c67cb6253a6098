import { describe, expect, test } from 'vitest';
import probed from '../../../records/fixtures/PendingCapture.probed.json';
import type { PendingCapture } from '../../shell/records/generated';
import { captureAddressProblem, captureBadges, captureSize, cutError } from './capture_view';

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

test.each([
  ['an invalid port', { url: 'http://exa_mple..com:99999/x', probeError: 'Invalid address' }, 'The port must be a number from 0 to 65535.'],
  ['no request built for it', { url: 'https://h.example/f', probeError: 'Invalid address' }, 'This is not a valid address.'],
  ['a server that did not answer', { probeError: 'The server did not answer in time' }, null],
  ['a magnet link', { url: 'magnet:?xt=urn:btih:abc', kind: 'torrent' }, null],
  ['a valid address', {}, null],
] as const)('the address problem of a capture with %s', (_name, change, problem) => {
  expect(captureAddressProblem({ ...capture, ...change } as PendingCapture)).toBe(problem);
});
