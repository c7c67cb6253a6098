// The relay store and the live speed: what the views import.
export * from './relay_snapshot';
export type { RelayBackend } from './relay_backend';
export { createRelay, type Relay, type RelayCommand, type RelayState } from './relay_store';
export type { SpeedState, ProgressSource, ProgressEntry } from './speed_step';
export { createSpeed, type Speed, type SpeedSources } from './speed';
export { windowSpeed } from './window_speed';
export { relayItemSplitOf, type SpeedSplitValues } from './relay_item_split';
export {
  SpeedContext, useRelayDownloads, useRelayItemSplit, useRelayPolling, useRelayState, useSpeed, useSpeedSampler,
} from './speed_hooks';
export { SpeedSplit } from './SpeedSplit';
export { relaySplitTooltip, speedParts, speedValueText } from './speed_text';
export { RelayItemSection, relayContribution, type RelayContribution } from './RelayItemSection';
export { ContributionBar } from './ContributionBar';
export { TimeSavedBox, relaySavedText } from './TimeSavedBox';
export { NetworkActivityCard } from './NetworkActivityCard';
