// Whether the relay panel is open: "collapsed" or "expanded" under `vandu.relayPanel`; open
// unless the key reads "collapsed". A failing read counts as open, a failing write is ignored.

export const RELAY_PANEL_KEY = 'vandu.relayPanel';

export function relayPanelOpen(): boolean {
  try {
    return window.localStorage.getItem(RELAY_PANEL_KEY) !== 'collapsed';
  } catch {
    return true;
  }
}

export function storeRelayPanelOpen(open: boolean): void {
  try {
    window.localStorage.setItem(RELAY_PANEL_KEY, open ? 'expanded' : 'collapsed');
  } catch {
    // the state holds for this page's life
  }
}
