// The page "Video & streams": the video tools (where each is found, their install and yt-dlp's
// update), the defaults of video downloads and the user's own tool paths. The tools' status is
// asked once when the page is shown and again after an install or an update.

import { useEffect, useState } from 'react';
import { ensureTools, toolStatus, updateYtdlp } from '../../../shell/bridge/commands';
import { Segmented, Select, SettingRow, SettingsGroup, Switch, SwitchRow, TextField } from '../../../shell/controls';
import type { SponsorBlock, ToolInfo, ToolsStatus, Video } from '../../../shell/records/generated';
import { toast, toastOnError } from '../../../shell/stores/toast_store';
import { t } from '../../../texts';
import { save, type SectionData } from '../section_data';
import { toolBadge, toolHint } from './tool_rows';

const HEIGHTS = [2160, 1440, 1080, 720, 480];
const COOKIE_BROWSERS = ['chrome', 'edge', 'firefox', 'brave', 'opera', 'vivaldi'];
const capitals = (values: string[]) => values.map((value) => ({ value, label: value.toUpperCase() }));

function ToolRow({ title, info }: { title: string; info: ToolInfo | null | undefined }) {
  const badge = toolBadge(info);
  return (
    <SettingRow title={title} hint={toolHint(info)}>
      <span className={`sbadge ${badge.warn ? 'sbadge--warn' : 'sbadge--ok'}`}>{badge.label}</span>
    </SettingRow>
  );
}

type Busy = '' | 'ensure' | 'update';

function ToolsGroup({ autoUpdate, onAutoUpdate }: { autoUpdate: boolean; onAutoUpdate: (on: boolean) => void }) {
  const [status, setStatus] = useState<ToolsStatus | null>(null);
  const [busy, setBusy] = useState<Busy>('');
  const load = (live: () => boolean) =>
    toolStatus().then((value) => live() && value && setStatus(value as ToolsStatus), () => {});
  useEffect(() => {
    let shown = true;
    void load(() => shown);
    return () => {
      shown = false;
    };
  }, []);
  const run = async (which: Exclude<Busy, ''>) => {
    setBusy(which);
    const done = which === 'ensure'
      ? await toastOnError(ensureTools().then(() => true), t('Could not install the tools'))
      : await toastOnError(updateYtdlp().then(() => true), t('Could not update yt-dlp'));
    setBusy('');
    if (!done) return;
    toast(which === 'ensure' ? t('Video tools ready') : t('yt-dlp is up to date'), { kind: 'success' });
    void load(() => true);
  };
  return (
    <SettingsGroup title={t('Tools')}>
      <ToolRow title="yt-dlp" info={status?.ytDlp} />
      <ToolRow title="ffmpeg" info={status?.ffmpeg} />
      <ToolRow title={t('Deno (YouTube signatures)')} info={status?.deno} />
      <SettingRow title={t('Keep yt-dlp updated automatically')}>
        <Switch checked={autoUpdate} label={t('Auto-update yt-dlp')} onChange={onAutoUpdate} />
      </SettingRow>
      <div className="srow" data-tool-buttons>
        <span className="srow__buttons">
        <button type="button" className="button button--sm" disabled={busy !== ''} onClick={() => void run('ensure')}>
          {busy === 'ensure' ? t('Installing…') : t('Install / repair tools')}
        </button>
        <button type="button" className="button button--sm" disabled={busy !== ''} onClick={() => void run('update')}>
          {busy === 'update' ? t('Updating…') : t('Update yt-dlp now')}
        </button>
        </span>
      </div>
    </SettingsGroup>
  );
}

export function VideoSection({ settings }: SectionData) {
  const v = settings.video;
  const set = (change: Partial<Video>) => void save('video', change);
  const codecs = [{ value: '', label: t('Automatic') }, { value: 'av1', label: 'AV1' }, { value: 'vp9', label: 'VP9' }, { value: 'h264', label: 'H.264' }];
  const sponsor: { value: SponsorBlock; label: string }[] = [
    { value: 'off', label: t('Off') }, { value: 'mark', label: t('Mark chapters') }, { value: 'remove', label: t('Remove') },
  ];
  const cookies = [{ value: '', label: t('None') },
    ...COOKIE_BROWSERS.map((b) => ({ value: b, label: b.charAt(0).toUpperCase() + b.slice(1) }))];
  return (
    <>
      <ToolsGroup autoUpdate={v.autoUpdate} onAutoUpdate={(autoUpdate) => set({ autoUpdate })} />
      <SettingsGroup title={t('Defaults')}>
        <SettingRow title={t('Preferred quality')}>
          <Select value={String(v.preferredHeight)} options={HEIGHTS.map((h) => ({ value: String(h), label: `${h}p` }))} width={140}
            label={t('Preferred quality')} onChange={(h) => set({ preferredHeight: Number(h) })} />
        </SettingRow>
        <SettingRow title={t('Preferred codec')} hint={t('Used when a video comes in several codecs at the same quality')}>
          <Select value={v.preferredCodec ?? ''} options={codecs} width={140} label={t('Preferred codec')}
            onChange={(preferredCodec) => set({ preferredCodec })} />
        </SettingRow>
        <SettingRow title={t('Container')}>
          <Segmented small value={v.container} options={capitals(['mp4', 'mkv', 'webm'])} label={t('Container')}
            onChange={(container) => set({ container })} />
        </SettingRow>
        <SettingRow title={t('Audio format')}>
          <Segmented small value={v.audioFormat} options={capitals(['mp3', 'm4a', 'opus', 'flac'])} label={t('Audio format')}
            onChange={(audioFormat) => set({ audioFormat })} />
        </SettingRow>
        <SwitchRow title={t('Embed subtitles')} checked={v.embedSubtitles} onChange={(embedSubtitles) => set({ embedSubtitles })} />
        <SettingRow title={t('Subtitle languages')} hint={t('e.g. en.*, cs, all')}>
          <TextField value={v.subtitleLangs} mono label={t('Subtitle languages')} onCommit={(subtitleLangs) => set({ subtitleLangs })} />
        </SettingRow>
        <SwitchRow title={t('Embed thumbnail')} checked={v.embedThumbnail} onChange={(embedThumbnail) => set({ embedThumbnail })} />
        <SwitchRow title={t('Embed metadata')} checked={v.embedMetadata} onChange={(embedMetadata) => set({ embedMetadata })} />
        <SwitchRow title={t('Embed chapters')} checked={v.embedChapters} onChange={(embedChapters) => set({ embedChapters })} />
        <SettingRow title={t('SponsorBlock')}>
          <Segmented small value={v.sponsorblock} options={sponsor} label={t('SponsorBlock')} onChange={(sponsorblock) => set({ sponsorblock })} />
        </SettingRow>
        <SwitchRow title={t('Accelerate with Vandu’s engine')} hint={t('Multi-connection download of direct formats, then merge with ffmpeg')}
          checked={v.accelerate} onChange={(accelerate) => set({ accelerate })} />
        <SettingRow title={t('Cookies from browser')}
          hint={t('Needed for age-restricted or members-only videos. Sign in to the site in that browser first.')}>
          <Select value={v.cookiesFromBrowser} options={cookies} width={140} label={t('Cookies from browser')}
            onChange={(cookiesFromBrowser) => set({ cookiesFromBrowser })} />
        </SettingRow>
        <SettingRow title={t('File name template')}>
          <TextField value={v.fileTemplate} mono label={t('File name template')} onCommit={(fileTemplate) => set({ fileTemplate })} />
        </SettingRow>
        <SwitchRow title={t('Number playlist videos')} hint={t("Starts each file name with the video's position in the playlist: 01 - Title")}
          checked={v.numberPlaylistVideos} onChange={(numberPlaylistVideos) => set({ numberPlaylistVideos })} />
      </SettingsGroup>
      <SettingsGroup title={t('Custom tool paths')}>
        <SettingRow title="yt-dlp" hint={t('Empty = managed by Vandu')}>
          <TextField value={v.ytdlpPath} mono label={t('yt-dlp path')} placeholder={t('Managed')} onCommit={(ytdlpPath) => set({ ytdlpPath })} />
        </SettingRow>
        <SettingRow title="ffmpeg" hint={t('Empty = managed / system')}>
          <TextField value={v.ffmpegPath} mono label={t('ffmpeg path')} placeholder={t('Managed')} onCommit={(ffmpegPath) => set({ ffmpegPath })} />
        </SettingRow>
      </SettingsGroup>
    </>
  );
}
