// The page "Video & streams": the defaults of video downloads and the user's own tool paths.

import { Segmented, Select, SettingRow, SettingsGroup, SwitchRow, TextField } from '../../../shell/controls';
import type { SponsorBlock, Video } from '../../../shell/records/generated';
import { t } from '../../../texts';
import { save, type SectionData } from '../section_data';

const HEIGHTS = [2160, 1440, 1080, 720, 480];
const COOKIE_BROWSERS = ['chrome', 'edge', 'firefox', 'brave', 'opera', 'vivaldi'];
const capitals = (values: string[]) => values.map((value) => ({ value, label: value.toUpperCase() }));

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
