// What the video window shows of its choices in words (the title, the tool line, the primary
// button) and the decision it sends with `confirm_video`.

import type {
  Container, JsonValue, OutputOptions, PendingVideo, PlaylistEntry, Probe, StartMode, ToolsProgress, Video, VideoDecision, VideoEntry,
} from '../../shell/records/generated';
import { formatSize, isolate, percentOf, sectionText, t, type TimeRange } from '../../texts';
import { containerName, qualityName, type Format, type VideoChoice } from './video_choices';

/** The probe's title, else the request's; "Video" when neither is known. */
export function videoTitle(probe: Probe | null, request: Pick<PendingVideo, 'title'> | null): string {
  return probe?.title || request?.title || t('Video');
}

const TOOL_NAMES: Readonly<Record<string, string>> = { ytdlp: 'yt-dlp', deno: 'Deno' };

/** The loading line while a video tool downloads: its name, and the rounded share done or, without a total, the size so far. */
export function toolLine(progress: ToolsProgress): string {
  const tool = TOOL_NAMES[progress.tool] ?? progress.tool;
  const share = percentOf(progress.downloaded, progress.total);
  const done = share === null ? formatSize(progress.downloaded) : `${Math.round(share)} %`;
  return t('Downloading {tool} for videos… {progress}', { tool, progress: done });
}

/** The tool download after a progress event: gone once the download reached its total. */
export function toolAfter(progress: ToolsProgress): ToolsProgress | null {
  return progress.total !== null && progress.downloaded >= progress.total ? null : progress;
}

export type PrimaryCase = {
  playlist: boolean;
  format: Format;
  section: TimeRange | null;
  choice: VideoChoice | null;
  selected: number;
  container: Container;
};

/** The primary button's text. */
export function primaryText({ playlist, format, section, choice, selected, container }: PrimaryCase): string {
  const kind = containerName(container);
  if (playlist) return format === 'mp3' ? t('Download {number} as MP3', { number: selected }) : t('Download {count} videos', { count: selected });
  const range = section ? isolate(sectionText(section.start, section.end)) : null;
  if (range) {
    if (format === 'mp3') return t('Download {range} · {format}', { range, format: 'MP3' });
    if (choice) return t('Download {range} · {quality} {format}', { range, quality: qualityName(t(choice.label)), format: kind });
  }
  if (format === 'mp3') return t('Download MP3');
  if (choice) return t('Download {quality} {format}', { quality: qualityName(t(choice.label)), format: kind });
  return t('Download');
}

/** The subtitle languages typed, split at white space and commas. */
export function subtitleLanguages(text: string): string[] {
  return text.split(/[\s,]+/).filter((piece) => piece !== '');
}

// What the window embeds and cuts, which start as the video settings say.
export type EmbedChoices = Pick<Video, 'embedSubtitles' | 'subtitleLangs' | 'embedThumbnail' | 'embedMetadata' | 'embedChapters' | 'sponsorblock'>;

/** The embed choices the window starts with: the settings', else the defaults. */
export function openedEmbedChoices(settings: Partial<EmbedChoices> | undefined): EmbedChoices {
  return {
    embedSubtitles: settings?.embedSubtitles ?? false, subtitleLangs: settings?.subtitleLangs ?? 'en.*',
    embedThumbnail: settings?.embedThumbnail ?? true, embedMetadata: settings?.embedMetadata ?? true,
    embedChapters: settings?.embedChapters ?? true, sponsorblock: settings?.sponsorblock ?? 'off',
  };
}

// The window's choices a decision is made of.
export type DecisionInput = EmbedChoices & {
  request: Pick<PendingVideo, 'id' | 'pageUrl'>;
  probe: Probe;
  title: string;
  choice: VideoChoice | null;
  container: Container;
  saveDir: string;
  selected: ReadonlySet<string>;
  oneAtATime: boolean;
  section: TimeRange | null;
  fileName: string | null;
  proposedName: string;
  mode: StartMode;
};

type SentOptions = Pick<OutputOptions, 'container' | 'audioFormat' | 'embedSubtitles' | 'subLangs' | 'embedThumbnail' | 'embedMetadata'
  | 'embedChapters' | 'sponsorblock'>;

export const SPONSOR_CATEGORIES = ['sponsor', 'selfpromo', 'interaction'];

const entriesSent = (entries: readonly PlaylistEntry[], selected: ReadonlySet<string>): VideoEntry[] =>
  entries.flatMap((entry, place) => (selected.has(entry.url) ? [{ url: entry.url, title: entry.title ?? null, index: place + 1 }] : []));

// The decision as sent: every key may be left out and then takes its default.
export type SentDecision = Partial<VideoDecision>;

/** The decision `confirm_video` takes; keys without a value are left out. */
export function videoDecision(input: DecisionInput): SentDecision {
  const { probe } = input;
  const video = probe.kind === 'video' ? probe : null;
  const options: SentOptions = {
    container: input.container, audioFormat: 'mp3', embedSubtitles: input.embedSubtitles, subLangs: subtitleLanguages(input.subtitleLangs),
    embedThumbnail: input.embedThumbnail, embedMetadata: input.embedMetadata, embedChapters: input.embedChapters,
    sponsorblock: { mode: input.sponsorblock, categories: [...SPONSOR_CATEGORIES] },
  };
  // The choice and the options travel as raw JSON (records the back end reads as it finds them).
  const decision: SentDecision = {
    captureId: input.request.id, pageUrl: input.request.pageUrl, choice: input.choice as JsonValue, options: options as unknown as JsonValue,
    title: input.title,
    entries: probe.kind === 'playlist' ? entriesSent(probe.entries, input.selected) : [],
    oneAtATime: probe.kind === 'playlist' && input.oneAtATime, mode: input.mode,
  };
  if (input.saveDir !== '') decision.saveDir = input.saveDir;
  if (video?.thumbnail) decision.thumbnail = video.thumbnail;
  if (video?.duration !== null && video?.duration !== undefined) decision.duration = video.duration;
  if (input.section) decision.section = { start: input.section.start, end: input.section.end };
  const typed = input.fileName?.trim() ?? '';
  if (video && typed !== '' && typed !== input.proposedName) decision.fileName = typed;
  return decision;
}
