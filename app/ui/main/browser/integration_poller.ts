// The integration status poller every browser integration view holds: `integration_status` at
// once and then every interval while the view is shown (and the page with it: a hidden page asks
// nothing, and asks at once when shown again). A failed call is ignored and the last status stays;
// nothing is shared between views.

import { useEffect, useState } from 'react';
import * as commands from '../../shell/bridge/commands';
import type { IntegrationStatus } from '../../shell/records/generated';
import { whileShown } from '../../shell/page_activity';

export const INTEGRATION_POLL_MS = 2000;

export const isStatus = (value: unknown): value is IntegrationStatus =>
  !!value && typeof value === 'object' && Array.isArray((value as IntegrationStatus).browsers);

// Asks `ask` at once and every `intervalMs`, handing each status that comes to `onStatus`, until
// the returned stop runs; an answer that comes after the stop is dropped.
export function startIntegrationPoll(
  onStatus: (status: IntegrationStatus) => void,
  intervalMs: number,
  ask: () => Promise<unknown> = commands.integrationStatus,
): () => void {
  let stopped = false;
  const stop = whileShown(() => {
    ask().then(
      (value) => {
        if (!stopped && isStatus(value)) onStatus(value);
      },
      () => {},
    );
  }, intervalMs);
  return () => {
    stopped = true;
    stop();
  };
}

// The latest status (null until one came) and whether it says the extension is connected.
export function useIntegrationStatusPoller(intervalMs = INTEGRATION_POLL_MS): {
  status: IntegrationStatus | null;
  connected: boolean;
} {
  const [status, setStatus] = useState<IntegrationStatus | null>(null);
  useEffect(() => startIntegrationPoll(setStatus, intervalMs), [intervalMs]);
  return { status, connected: status?.extensionConnected ?? false };
}
