// The video window's options: the file name and folder, and under "More options" the subtitles,
// what is embedded and SponsorBlock. While a part is kept, the subtitles, the chapters and
// SponsorBlock follow the whole video's timing, so they are shown dimmed and cannot be changed.

import { Icon } from '../../assets/icons/Icon';
import { SaveFolderField } from '../../shell/add/controls';
import type { SponsorBlock, SubtitleTrack } from '../../shell/records/generated';
import { Switch } from '../../shell/controls/Switch';
import { t } from '../../texts';
import type { EmbedChoices } from './video_decision';

const SHOWN_TRACKS = 6;

export function FileNameField({ value, proposed, extension, onChange }: {
  value: string | null; proposed: string; extension: string; onChange: (name: string) => void;
}) {
  return (
    <div className="add-field video-name">
      <span className="add-field__label">{t('File name')}</span>
      <div className="add-input">
        <Icon name="file-video" size={14} />
        <input type="text" aria-label={t('File name')} spellCheck={false} value={value ?? proposed} placeholder={proposed}
          onChange={(e) => onChange(e.target.value)} />
        <span className="video-name__ext" dir="ltr">.{extension}</span>
      </div>
    </div>
  );
}

export function SaveToField({ value, audio, onSet }: { value: string; audio: boolean; onSet: (folder: string) => void }) {
  return <SaveFolderField value={value} onSet={onSet} placeholder={audio ? t('Music folder (default)') : t('Video folder (default)')} />;
}

function Check({ label, checked, onChange }: { label: string; checked: boolean; onChange: (on: boolean) => void }) {
  return (
    <label className="add-check">
      <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      <span>{label}</span>
    </label>
  );
}

const dimmed = (held: boolean) => (held ? { className: 'video-option--held', inert: true } : {});

export function MoreOptions({ choices, tracks, sectionKept, onChange }: {
  choices: EmbedChoices; tracks: readonly SubtitleTrack[]; sectionKept: boolean; onChange: (change: Partial<EmbedChoices>) => void;
}) {
  const langs = tracks.slice(0, SHOWN_TRACKS).map((track) => track.lang).join(', ');
  const sponsor: readonly [SponsorBlock, string][] = [['off', t('Off')], ['mark', t('Mark')], ['remove', t('Remove')]];
  return (
    <div className="video-more">
      {sectionKept ? (
        <p className="video-more__note">
          <Icon name="info" size={13} />
          {t('A part is saved without subtitles, chapters and SponsorBlock — they follow the whole video’s timing.')}
        </p>
      ) : null}
      <div className="video-option" {...dimmed(sectionKept)} data-option="subtitles">
        <span className="video-option__label">
          {t('Subtitles')}{langs ? <span className="video-option__langs"> ({langs})</span> : null}
        </span>
        {choices.embedSubtitles ? (
          <span className="add-input add-input--mono video-option__langs-field">
            <input type="text" aria-label={t('Subtitle languages')} spellCheck={false} value={choices.subtitleLangs}
              onChange={(e) => onChange({ subtitleLangs: e.target.value })} />
          </span>
        ) : <span className="add-footer__space" />}
        <label className="video-option__switch">
          <span>{t('Embed subtitles')}</span>
          <Switch checked={choices.embedSubtitles} label={t('Embed subtitles')} onChange={(on) => onChange({ embedSubtitles: on })} />
        </label>
      </div>
      <div className="video-option" data-option="embed">
        <span className="video-option__label">{t('Embed')}</span>
        <Check label={t('Thumbnail')} checked={choices.embedThumbnail} onChange={(on) => onChange({ embedThumbnail: on })} />
        <Check label={t('Metadata')} checked={choices.embedMetadata} onChange={(on) => onChange({ embedMetadata: on })} />
        <span {...dimmed(sectionKept)} data-option="chapters">
          <Check label={t('Chapters')} checked={choices.embedChapters} onChange={(on) => onChange({ embedChapters: on })} />
        </span>
      </div>
      <div className="video-option" {...dimmed(sectionKept)} data-option="sponsorblock">
        <span className="video-option__label">SponsorBlock</span>
        <div className="add-segmented add-segmented--small" role="radiogroup" aria-label="SponsorBlock">
          {sponsor.map(([value, label]) => (
            <button key={value} type="button" role="radio" aria-checked={choices.sponsorblock === value}
              onClick={() => onChange({ sponsorblock: value })}>{label}</button>
          ))}
        </div>
      </div>
    </div>
  );
}
