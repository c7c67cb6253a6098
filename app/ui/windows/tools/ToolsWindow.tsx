// The tools window (route `tools`): convert, shrink or pack the loaded files, and follow the jobs.

import { useEffect, useMemo, useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { mediaCancel, mediaClear, mediaStart, openFile, revealPath } from '../../shell/bridge/commands';
import { NumberField, Segmented } from '../../shell/controls';
import { WindowFrame } from '../../shell/frame/WindowFrame';
import { systemLabel } from '../../shell/key_hints';
import { fileDescription, fileNameOfPath, forecastLine, GRADE_NAMES, shrinkWarning } from '../../shell/media/file_texts';
import { KIND_LOOKS } from '../../shell/media/kinds';
import { committedCustomMb, presetMenuLabel, SHRINK_PRESETS, shrinkLabel, targetBytesFor } from '../../shell/media/presets';
import { problemText } from '../../shell/media/problems';
import { offersQuality, TARGET_NAMES, targetDescription } from '../../shell/media/targets';
import { pickFiles, type FileFilter } from '../../shell/pickers';
import type { ConvertQuality, MediaFile, MediaJob, MediaRequest, ShrinkPlan } from '../../shell/records/generated';
import { toastOnError } from '../../shell/stores/toast_store';
import type { ViewProps } from '../../shell/views';
import { close } from '../../shell/window_controls';
import { formatSize, markText, t } from '../../texts';
import { isActiveJob, isFinishedJob, jobIcon, jobStatus, jobTitle } from './job_texts';
import { readChoices, rememberChoice } from './remembered_choices';
import { canStart, isLong, kindOfSet, settleChoice, shrinkableFiles, toolChoices, usableFiles, type ToolChoice } from './tool_choices';
import { useToolsWindow, type FetchProgress } from './use_tools_window';
import './tools.css';

const PICK_FILTERS: FileFilter[] = [
  { name: markText('Pictures, music and videos'), extensions: ['jpg', 'jpeg', 'png', 'webp', 'heic', 'heif', 'avif', 'gif', 'bmp', 'tif', 'tiff', 'mp3', 'm4a', 'aac', 'flac', 'wav', 'ogg', 'opus', 'wma', 'mp4', 'm4v', 'mkv', 'webm', 'mov', 'avi', 'wmv', 'ts'] },
  { name: markText('All files'), extensions: ['*'] },
];

export default function ToolsWindow({ route }: ViewProps) {
  const request = route.name === 'tools' ? route.request : { tab: 'convert' as const };
  const stored = useMemo(readChoices, []);
  const [quality, setQuality] = useState<ConvertQuality>(stored.quality === 'high' ? 'high' : 'standard');
  const [preset, setPreset] = useState<string>(typeof request.preset === 'string' ? request.preset : stored.preset ?? 'discord');
  const [customMb, setCustomMb] = useState<number>(stored.customMb ?? 10);
  const [choice, setChoice] = useState<ToolChoice | null>(null);
  const [starting, setStarting] = useState(false);
  const { files, state, tab, setTab, jobs, setJobs, fetch, converterMissing, dragging } = useToolsWindow(request, setPreset);
  const targetBytes = targetBytesFor(preset, customMb);
  const choices = toolChoices(state.files, state.reading.length);
  const long = isLong(state.files);
  const settled = settleChoice(choice, choices, long);
  useEffect(() => setChoice(settled), [settled]);
  useEffect(() => files.setTargetBytes(targetBytes), [files, targetBytes]);
  const ready = canStart({ tab, starting, readingCount: state.reading.length, choice: settled, files: state.files, plans: state.plans });

  const pick = async () => {
    const paths = await pickFiles(PICK_FILTERS.map((f) => ({ ...f, name: t(f.name) })));
    if (paths.length > 0) void files.load(paths, false);
  };
  const choosePreset = (next: string) => {
    setPreset(next);
    rememberChoice({ preset: next });
  };
  const start = async () => {
    if (!ready) return;
    setStarting(true);
    let req: MediaRequest;
    if (tab === 'shrink') req = { op: 'shrink', paths: shrinkableFiles(state.files, state.plans).map((f) => f.path), targetBytes, label: shrinkLabel(preset) };
    else if (settled === 'zip') req = { op: 'zip', paths: state.files.map((f) => f.path) };
    else req = { op: 'convert', paths: usableFiles(state.files).map((f) => f.path), target: settled!, quality };
    await toastOnError(mediaStart(req), t('Could not start'));
    setStarting(false);
  };
  const primaryLabel = tab === 'shrink' ? t('Make smaller') : settled === 'zip' ? t('Pack into ZIP')
    : settled ? t('Convert to {format}', { format: TARGET_NAMES[settled] }) : t('Convert');
  const primaryIcon = tab === 'shrink' ? 'shrink' : settled === 'zip' ? 'compressed' : 'convert';
  const kind = kindOfSet(state.files);

  return (
    <WindowFrame kind="tools" className="tools-window" title={t('Tools')} icon={tab === 'shrink' ? 'shrink' : 'convert'} minimizable onClose={() => void close()}>
      <div className="tools" data-view="tools">
        <div className="tools__tabs">
          <Segmented label={t('Tool')} value={tab} onChange={setTab}
            options={[{ value: 'convert', label: t('Convert') }, { value: 'shrink', label: t('Make smaller') }]} />
        </div>
        {fetch ? <FetchBanner fetch={fetch} /> : null}
        {state.files.length === 0 && state.reading.length === 0 ? (
          <button type="button" className={`tools__drop${dragging ? ' tools__drop--dragging' : ''}`} onClick={() => void pick()}>
            <span className="tools__drop-icon"><Icon name={tab === 'shrink' ? 'shrink' : 'convert'} size={24} /></span>
            <strong>{t('Drop pictures, music or videos here')}</strong>
            <span className="tools__muted">{tab === 'shrink' ? t('Or choose files. Vandu fits each one under the size you pick.') : t('Or choose files. Several at once get the same format.')}</span>
            <span className="button">{t('Choose files…')}</span>
          </button>
        ) : (
          <section className={`tools__files${dragging ? ' tools__files--dragging' : ''}`} aria-label={t('Files')}>
            {state.files.map((f) => (
              <FileRow key={f.path} file={f} tab={tab} plan={state.plans.get(f.path)} targetBytes={targetBytes} onRemove={() => files.remove(f.path)} />
            ))}
            {state.reading.map((p) => (
              <div key={p} className="tools__file tools__file--reading">
                <span className="tools__tile"><Icon name="spinner" size={16} /></span>
                <span className="tools__file-text"><strong>{fileNameOfPath(p)}</strong><span className="tools__muted">{t('Reading…')}</span></span>
              </div>
            ))}
            <div className="tools__more">
              <button type="button" className="button button--small" onClick={() => void pick()}>{t('Add files…')}</button>
              <span className="tools__muted">{t('or drop more here')}</span>
            </div>
          </section>
        )}
        {tab === 'convert' ? (
          <section className="tools__section">
            <div className="tools__section-head">
              <h3>{t('Convert to')}</h3>
              {settled && settled !== 'zip' && offersQuality(settled) ? (
                <Segmented small label={t('Quality')} value={quality}
                  onChange={(q) => { setQuality(q); rememberChoice({ quality: q }); }}
                  options={[{ value: 'standard', label: t('Standard') }, { value: 'high', label: t('High quality') }]} />
              ) : null}
            </div>
            {choices.length > 0 ? (
              <div className="tools__choices" role="radiogroup" aria-label={t('Convert to')}>
                {choices.map((c) => {
                  const blocked = long && c === 'gif';
                  return (
                    <button key={c} type="button" role="radio" aria-checked={settled === c} disabled={blocked}
                      data-tip={blocked ? t('GIF is for short clips: up to a minute.') : undefined}
                      className={`tools__choice${settled === c ? ' on' : ''}`} onClick={() => setChoice(c)}>
                      <strong>{c === 'zip' ? 'ZIP' : TARGET_NAMES[c]}</strong>
                      <span>{c === 'zip' ? t('All files in one') : targetDescription(c, kind)}</span>
                    </button>
                  );
                })}
              </div>
            ) : (
              <p className="tools__muted">{state.files.length > 0 ? t('These files can’t be converted together. Pick files of one kind.') : t('Pick files to see what they can become.')}</p>
            )}
          </section>
        ) : (
          <section className="tools__section">
            <div className="tools__section-head"><h3>{t('Make it fit')}</h3></div>
            <div className="tools__choices" role="radiogroup" aria-label={t('Size')}>
              {SHRINK_PRESETS.map((p) => (
                <button key={p.id} type="button" role="radio" aria-checked={preset === p.id}
                  className={`tools__choice${preset === p.id ? ' on' : ''}`} onClick={() => choosePreset(p.id)}>
                  <strong>{presetMenuLabel(p.id)}</strong><span>{t(p.subtitle)}</span>
                </button>
              ))}
              <button type="button" role="radio" aria-checked={preset === 'custom'}
                className={`tools__choice${preset === 'custom' ? ' on' : ''}`} onClick={() => choosePreset('custom')}>
                <strong>{t('Custom size')}</strong><span>{t('Any size in MB')}</span>
              </button>
              {preset === 'custom' ? (
                <NumberField label={t('Size in MB')} suffix="MB" width={92} min={1} max={100_000} value={customMb}
                  onCommit={(mb) => { const kept = committedCustomMb(mb); setCustomMb(kept); rememberChoice({ customMb: kept }); }} />
              ) : null}
            </div>
            <p className="tools__muted">{t('The originals stay as they are. Upload limits as of 2026; services can change them.')}</p>
          </section>
        )}
        {jobs.length > 0 ? (
          <section className="tools__section">
            <div className="tools__section-head">
              <h3>{t('Recent')}</h3>
              {jobs.some(isFinishedJob) ? (
                <button type="button" className="button button--small" onClick={() => void mediaClear().then(setJobs, () => {})}>{t('Clear finished')}</button>
              ) : null}
            </div>
            <div className="tools__jobs">
              {[...jobs].reverse().map((job) => <JobRow key={job.id} job={job} fetching={fetch !== null} />)}
            </div>
          </section>
        ) : null}
      </div>
      <footer className="tools__footer">
        {converterMissing && !fetch ? <span className="tools__muted">{t('The first time, Vandu downloads the converter (FFmpeg).')}</span> : null}
        <button type="button" className="button" onClick={() => void close()}>{t('Close')}</button>
        <button type="button" className="button button--primary" disabled={!ready} onClick={() => void start()}>
          <Icon name={primaryIcon} size={14} /> {primaryLabel}
        </button>
      </footer>
    </WindowFrame>
  );
}

function FetchBanner({ fetch }: { fetch: FetchProgress }) {
  const share = fetch.total ? fetch.downloaded / fetch.total : null;
  return (
    <div className="tools__banner" role="status">
      <Icon name="download" size={16} />
      <span className="tools__banner-text">{t('Getting the converter ready (FFmpeg, once)…')}</span>
      <span className={`tools__bar${share === null ? ' tools__bar--busy' : ''}`}><span style={{ width: `${(share ?? 0) * 100}%` }} /></span>
      <span>{share === null ? formatSize(fetch.downloaded) : `${Math.round(share * 100)}%`}</span>
    </div>
  );
}

function FileRow({ file, tab, plan, targetBytes, onRemove }: {
  file: MediaFile; tab: string; plan: ShrinkPlan | undefined; targetBytes: number; onRemove: () => void;
}) {
  const look = KIND_LOOKS[file.kind];
  const shrink = tab === 'shrink';
  const okPlan = plan?.verdict === 'ok' ? plan : undefined;
  let line: { text: string; tone?: string };
  if (file.problem) line = { text: problemText(file.problem), tone: 'danger' };
  else if (shrink && file.kind === 'other') line = { text: t('Only pictures, music and videos can be made smaller.') };
  else if (shrink && plan?.verdict === 'alreadySmall') line = { text: problemText('alreadySmall', { sizeBytes: targetBytes }), tone: 'success' };
  else if (shrink && okPlan) line = { text: forecastLine(file, okPlan) };
  else line = { text: fileDescription(file) };
  const warning = shrink && plan && !file.problem && file.kind !== 'other' ? shrinkWarning(file, plan, targetBytes) : null;
  return (
    <div className="tools__file" data-tip={file.path}>
      <span className="tools__tile" style={{ color: `var(${look.tint})` }}><Icon name={file.folder ? 'folder' : look.icon} size={16} /></span>
      <span className="tools__file-text">
        <strong>{file.name}</strong>
        <span className={line.tone ? `tools__tone--${line.tone}` : 'tools__muted'}>{line.text}</span>
        {warning ? <span className={`tools__tone--${warning.tone}`}>{warning.text}</span> : null}
      </span>
      <span className="tools__size">
        {okPlan && okPlan.estSize !== null && shrink
          ? <><span className="tools__muted">{formatSize(file.size)} →</span> ≈ {formatSize(okPlan.estSize)}</>
          : formatSize(file.size)}
      </span>
      {shrink && okPlan?.grade ? (
        <span className={`tools__badge tools__badge--${okPlan.grade}`} data-tip={t('How it will look or sound')}>{t(GRADE_NAMES[okPlan.grade])}</span>
      ) : null}
      <button type="button" className="window-button" aria-label={t('Remove {name}', { name: file.name })} data-tip={t('Remove')} onClick={onRemove}>
        <Icon name="x" size={14} />
      </button>
    </div>
  );
}

function JobRow({ job, fetching }: { job: MediaJob; fetching: boolean }) {
  const title = jobTitle(job);
  const active = isActiveJob(job);
  const tone = job.state === 'done' ? 'success' : job.state === 'failed' ? 'danger' : job.state === 'running' || job.state === 'preparing' ? 'accent' : '';
  const output = job.output;
  return (
    <div className="tools__job" data-state={job.state}>
      <span className={tone ? `tools__tone--${tone}` : undefined}><Icon name={jobIcon(job)} size={16} /></span>
      <span className="tools__file-text">
        <strong data-tip={title.tip}>{title.text}</strong>
        {active ? (
          <span className={`tools__bar${job.state === 'running' && job.progress === null ? ' tools__bar--busy' : ''}`}>
            <span style={{ width: `${job.state === 'running' ? (job.progress ?? 0) * 100 : 0}%` }} />
          </span>
        ) : null}
        <span className={job.state === 'failed' ? 'tools__tone--danger' : 'tools__muted'} data-tip={job.detail ?? undefined}>{jobStatus(job, fetching)}</span>
      </span>
      {active ? (
        <button type="button" className="window-button" aria-label={t('Stop')} data-tip={t('Stop')} onClick={() => void mediaCancel(job.id).catch(() => {})}>
          <Icon name="x" size={14} />
        </button>
      ) : null}
      {job.state === 'done' && output ? (
        <>
          <button type="button" className="button button--small" onClick={() => void toastOnError(openFile(output), t('Could not open the file'))}>{t('Open')}</button>
          <button type="button" className="window-button" aria-label={t(systemLabel('Show in folder'))} data-tip={t(systemLabel('Show in folder'))}
            onClick={() => void toastOnError(revealPath(output), t('Could not open the folder'))}>
            <Icon name="folder" size={14} />
          </button>
        </>
      ) : null}
    </div>
  );
}
