// The relay pane's label tables: the link states, the network independence, the phone's
// readiness reasons and the chunk states and phases. Texts are keys, translated when shown.

import { markText, t } from '../../texts';

/** How a state is drawn: its dot, pill and text colour. */
export type Tone = 'idle' | 'busy' | 'ok' | 'bad' | 'muted';

export interface Labelled {
  label: string;
  tone: Tone;
}

const own = <T>(table: Readonly<Record<string, T>>, key: string): T | undefined =>
  Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;

export const LINK_STATES: Readonly<Record<string, Labelled>> = {
  disconnected: { label: markText('Disconnected'), tone: 'idle' },
  connecting: { label: markText('Connecting'), tone: 'busy' },
  pairing: { label: markText('Pairing'), tone: 'busy' },
  paired: { label: markText('Paired'), tone: 'ok' },
  ready: { label: markText('Ready'), tone: 'ok' },
  downloading: { label: markText('Downloading'), tone: 'ok' },
  paused: { label: markText('Paused'), tone: 'idle' },
  failed: { label: markText('Failed'), tone: 'bad' },
};

const LINKED = new Set(['paired', 'ready', 'downloading', 'paused']);

/** A phone is paired and reachable enough to relay: `paired`, `ready`, `downloading` or `paused`. */
export const isLinked = (link: string): boolean => LINKED.has(link);

/** The link state's text and tone; a state the pages do not know shows as it came, idle. */
export function linkState(link: string): Labelled {
  const known = own(LINK_STATES, link);
  return known ? { label: t(known.label), tone: known.tone } : { label: link, tone: 'idle' };
}

/** The link state as the pane shows it: "Unavailable", idle, while the relay is unavailable. */
export function shownLinkState(link: string, available: boolean): Labelled {
  return available ? linkState(link) : { label: t('Unavailable'), tone: 'idle' };
}

export const INDEPENDENCE: Readonly<Record<string, Labelled>> = {
  separate: { label: markText('Separate connections'), tone: 'ok' },
  likely_same: { label: markText('Same connection'), tone: 'bad' },
  uncertain: { label: markText("Can't confirm they're separate"), tone: 'muted' },
  unknown: { label: markText('Unknown'), tone: 'muted' },
  no_network: { label: markText('Phone has no download network'), tone: 'bad' },
};

/** The independence's text and tone; a value the pages do not know counts as `unknown`. */
export function independence(value: string): Labelled {
  const known = own(INDEPENDENCE, value) ?? INDEPENDENCE.unknown!;
  return { label: t(known.label), tone: known.tone };
}

export const NOT_READY_REASONS: Readonly<Record<string, string>> = {
  relay_disabled: markText('Relay is off on the phone'),
  airplane_mode: markText('Phone is in airplane mode'),
  mobile_data_disabled: markText('Mobile data is off on the phone'),
  no_sim: markText('No SIM / cellular service'),
  no_worker_network: markText('Phone has no cellular connection'),
  same_network_unconfirmed: markText('Waiting for same-network confirmation'),
  data_budget_reached: markText("Phone's mobile-data budget reached"),
  usb_file_transfer_off: markText("Choose File transfer in the phone's USB notification"),
  paused_on_phone: markText('Paused on the phone'),
};

/** A readiness reason's text; a code the pages do not know shows as it came. */
export function reasonText(code: string): string {
  const known = own(NOT_READY_REASONS, code);
  return known === undefined ? code : t(known);
}

export const CHUNK_STATES: Readonly<Record<string, string>> = {
  assigned: markText('Assigned'),
  downloading: markText('Phone downloading'),
  downloaded: markText('Ready on phone'),
  transferring: markText('Sending over USB'),
  received: markText('Received'),
  verified: markText('Verified'),
  committed: markText('Committed'),
  failed: markText('Handed back to PC'),
};

export function chunkStateText(state: string): string {
  const known = own(CHUNK_STATES, state);
  return known === undefined ? state : t(known);
}

export const CHUNK_PHASES: Readonly<Record<string, string>> = {
  stalled: markText('stalled — retrying'),
  retrying: markText('retrying'),
  refreshing: markText('refreshing the media link'),
  waiting_network: markText('waiting for mobile data'),
  waiting_usb: markText('waiting for USB space'),
  paused: markText('paused'),
  queued: markText('queued on the phone'),
};

/** A chunk phase's text, or null for a phase the pages do not know. */
export function chunkPhaseText(phase: string | null | undefined): string | null {
  const known = phase ? own(CHUNK_PHASES, phase) : undefined;
  return known === undefined ? null : t(known);
}

/** The download's stages in order, each with its name capitalised. */
export const STAGES: readonly { state: string; label: string }[] = [
  { state: 'downloading', label: markText('Downloading') },
  { state: 'assembling', label: markText('Assembling') },
  { state: 'verifying', label: markText('Verifying') },
  { state: 'completed', label: markText('Completed') },
];
