// What the capture window shows of a pending capture: its badges, its size and its host.

import type { PendingCapture } from '../../shell/records/generated';
import { addressProblem, formatSize, markText, t, urlHost } from '../../texts';

const ERROR_SHOWN = 36;

// The probe's error cut to its first 36 characters, "…" after a longer one.
export function cutError(text: string): string {
  const chars = [...text];
  return chars.length > ERROR_SHOWN ? `${chars.slice(0, ERROR_SHOWN).join('')}…` : text;
}

export type Badge = { tone: 'accent' | 'danger' | 'success' | 'warning' | 'plain'; icon?: string; text: string; tip?: string; spin?: boolean };

const NOT_RESUMABLE_TIP = markText('The server does not support ranges: one connection, restarts from zero if interrupted');

// The state badge (checking, the probe's error, resumable or not), the MIME type, the host.
export function captureBadges(capture: PendingCapture): Badge[] {
  const badges: Badge[] = [];
  if (capture.probing) badges.push({ tone: 'accent', icon: 'spinner', text: t('Checking…'), spin: true });
  else if (capture.probeError) {
    badges.push({ tone: 'danger', icon: 'error', text: cutError(capture.probeError), tip: capture.probeError });
  } else if (capture.resumable === true) badges.push({ tone: 'success', icon: 'check', text: t('Resumable') });
  else badges.push({ tone: 'warning', icon: 'warning', text: t('Not resumable'), tip: t(NOT_RESUMABLE_TIP) });
  const mime = capture.mime?.split(';')[0]?.trim();
  if (mime) badges.push({ tone: 'plain', text: mime });
  badges.push({ tone: 'plain', text: urlHost(capture.finalUrl ?? capture.url) || capture.kind.toUpperCase() });
  return badges;
}

// "…" while probing with no size, "N/A" for an unknown size, else the size.
export function captureSize(capture: PendingCapture | null): string {
  if (!capture || (capture.probing && capture.size === null)) return '…';
  return capture.size === null ? t('N/A') : formatSize(capture.size);
}

// The probe's text when the back end could build no request for the address.
const NO_REQUEST = 'Invalid address';

// Why the capture cannot be started, translated, or null: an address that is no valid download
// address (the reason named), or one the back end could build no request for.
export function captureAddressProblem(capture: PendingCapture | null): string | null {
  if (!capture || capture.kind === 'torrent') return null;
  return addressProblem(capture.url) ?? (capture.probeError === NO_REQUEST ? t('This is not a valid address.') : null);
}
