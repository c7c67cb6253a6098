// The video window's content: the heading, and once the page is read the playlist's entries, the
// format and part, the quality or MP3, the options, the streams found on the page and the footer.
// Every choice starts again with each opening (the window keys this view by it).

import { useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { CompactStartButtons } from '../../shell/add/controls';
import { confirmVideo } from '../../shell/bridge/commands';
import type { Queue, StartMode, ToolsProgress } from '../../shell/records/generated';
import { useItemStore } from '../../shell/stores/item_store';
import { toastOnError } from '../../shell/stores/toast_store';
import { firstRange, t, type TimeRange } from '../../texts';
import { proposedFileName } from './file_name';
import { PartEditor } from './PartEditor';
import { PlaylistEntries } from './PlaylistEntries';
import { AudioChoice, QualityList } from './QualityList';
import { StreamList } from './StreamList';
import type { Opened } from './use_video_request';
import { PLAYLIST_CHOICES, containerName, currentChoice, mp3Choice, settingsContainer, videoChoices, type Format } from './video_choices';
import { openedEmbedChoices, primaryText, videoDecision, videoTitle, type EmbedChoices } from './video_decision';
import { VideoBanner, VideoHeading } from './VideoHeading';
import { FileNameField, MoreOptions, SaveToField } from './VideoOptions';
import { canChoosePart, chaptersOf, partSize, sectionToSend, totalSeconds, type PartMode } from './video_part';

const NO_QUEUES: readonly Queue[] = [];

function Toggle<V extends string>({ label, value, options, onChange }: {
  label: string; value: V; options: readonly [V, string][]; onChange: (value: V) => void;
}) {
  return (
    <div className="add-segmented" role="radiogroup" aria-label={label}>
      {options.map(([option, text]) => (
        <button key={option} type="button" role="radio" aria-checked={option === value} onClick={() => onChange(option)}>{text}</button>
      ))}
    </div>
  );
}

export function VideoView({ opened, tool, onCancel, onAdded }: {
  opened: Opened; tool: ToolsProgress | null; onCancel: () => void; onAdded: () => void;
}) {
  const { request, probe, error } = opened;
  const settings = useItemStore((s) => s.settings?.video);
  const queues = useItemStore((s) => s.queues) ?? NO_QUEUES;
  const [quality, setQuality] = useState(opened.quality);
  const [format, setFormat] = useState<Format>(opened.format);
  const [moreOpen, setMoreOpen] = useState(false);
  const [selected, setSelected] = useState<ReadonlySet<string>>(opened.selected);
  const [embed, setEmbed] = useState<EmbedChoices>(() => openedEmbedChoices(settings));
  const [saveDir, setSaveDir] = useState('');
  const [oneAtATime, setOneAtATime] = useState(false);
  const [partMode, setPartMode] = useState<PartMode>('whole');
  const [part, setPart] = useState<TimeRange | null>(null);
  const [fileName, setFileName] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const playlist = probe?.kind === 'playlist' ? probe : null;
  const video = probe?.kind === 'video' ? probe : null;
  const list = playlist ? PLAYLIST_CHOICES : video?.choices ?? [];
  const videos = videoChoices(list);
  const mp3 = mp3Choice(list);
  const choice = currentChoice(list, format, quality);
  const title = videoTitle(probe, request);
  const total = totalSeconds(probe);
  const chapters = chaptersOf(probe);
  const section = sectionToSend(partMode, part, total);
  const choosingPart = canChoosePart(total) && partMode === 'part' && part !== null;
  const container = settingsContainer(settings?.container);
  const proposed = proposedFileName(settings?.fileTemplate ?? '', title, request?.pageUrl ?? '');
  const extension = format === 'mp3' ? mp3?.audioFormat ?? 'mp3' : container;
  const selectedCount = playlist ? playlist.entries.filter((e) => selected.has(e.url)).length : 0;
  const startReady = choice !== null;
  const primaryReady = startReady && !(playlist && selectedCount === 0);

  const choosePartMode = (mode: PartMode) => {
    setPartMode(mode);
    if (mode === 'part' && part === null) setPart(firstRange(chapters, total));
  };

  const confirm = async (mode: StartMode) => {
    if (!request || !probe || busy) return;
    setBusy(true);
    const decision = videoDecision({
      request, probe, title, choice, container, ...embed, saveDir, selected, oneAtATime, section, fileName, proposedName: proposed, mode,
    });
    const done = await toastOnError(confirmVideo(decision).then(() => true), t('Could not add the video'));
    setBusy(false);
    if (done) onAdded();
  };

  return (
    <div className="video-view" data-view="video">
      <div className="video-view__body">
        <VideoHeading request={request} probe={probe} title={title} loading={!probe && !error} tool={tool} />
        {error ? <VideoBanner error={error} pageRead={request !== null} /> : null}
        {probe ? (
          <>
            {playlist ? (
              <PlaylistEntries entries={playlist.entries} selected={selected} oneAtATime={oneAtATime} onSelect={setSelected}
                onOneAtATime={setOneAtATime} />
            ) : null}
            <div className="video-formats">
              <Toggle label={t('Format')} value={format} onChange={setFormat}
                options={[['mp4', t('{format} video', { format: containerName(container) })], ['mp3', t('MP3 audio')]]} />
              {canChoosePart(total) ? (
                <Toggle label={t('Part of the video')} value={partMode} onChange={choosePartMode}
                  options={[['whole', t('Whole video')], ['part', t('Only a part')]]} />
              ) : null}
            </div>
            {choosingPart && part ? (
              <PartEditor part={part} total={total} chapters={chapters} onChange={setPart}
                size={partSize(part, choice?.estSize, video?.duration, total)} />
            ) : null}
            {format === 'mp4' ? (
              <QualityList choices={videos} chosen={choice?.id ?? null} playlist={playlist !== null} onChoose={setQuality}
                shrunk={choosingPart && videos.length > 2} follow={[probe, part]} />
            ) : mp3 ? <AudioChoice estSize={mp3.estSize} /> : null}
            <div className="video-fields">
              {video ? <FileNameField value={fileName} proposed={proposed} extension={extension} onChange={setFileName} /> : null}
              <SaveToField value={saveDir} audio={format === 'mp3'} onSet={setSaveDir} />
              <button type="button" className="add-disclosure" aria-expanded={moreOpen} onClick={() => setMoreOpen((open) => !open)}>
                <Icon name={moreOpen ? 'chevron-down' : 'chevron-right'} size={12} />
                <span>{t('More options')}</span>
              </button>
              {moreOpen ? (
                <MoreOptions choices={embed} tracks={video?.subtitles ?? []} sectionKept={section !== null}
                  onChange={(change) => setEmbed((held) => ({ ...held, ...change }))} />
              ) : null}
            </div>
          </>
        ) : null}
        {request && request.streams.length > 0 ? <StreamList streams={request.streams} pageUrl={request.pageUrl} title={title} /> : null}
      </div>
      <div className="add-footer video-footer">
        <span className="add-footer__space" />
        <button type="button" className="button button--quiet" onClick={onCancel}>{t('Cancel')}</button>
        {probe ? (
          <CompactStartButtons queues={queues} ready={startReady} primaryReady={primaryReady} busy={busy} short={false}
            primaryLabel={primaryText({ playlist: playlist !== null, format, section, choice, selected: selectedCount, container })}
            primaryIcon="download" onStart={(mode) => void confirm(mode)} />
        ) : null}
      </div>
    </div>
  );
}
