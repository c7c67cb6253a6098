// The sidebar's "Phone Relay" badge: holds the relay polling (while the page is shown) and shows
// a dot in the link state's tone while the relay is available, nothing otherwise.

import { isAvailable, useRelayPolling, useRelayState } from '../../shell/speed';
import { linkState } from './relay_labels';
import './relay.css';

export function RelayLinkDot() {
  useRelayPolling();
  const available = useRelayState((s) => isAvailable(s.snap));
  const link = useRelayState((s) => s.snap.link);
  if (!available) return null;
  const state = linkState(link);
  return <span className={`relay-link-dot relay-tone--${state.tone}`} data-tone={state.tone} aria-hidden="true" />;
}
