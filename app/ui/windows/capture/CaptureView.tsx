// The capture window's content ("Download file"): the address, the file card with its name,
// badges, size and free space, the authentication and conflict boxes, where to save, the checks
// row, the description, a ZIP archive's "What’s inside" and the start buttons.

import { useReducer, useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { CategoryChoice, FreeSpaceNote, LoginFields, SaveFolderField, StartButtons } from '../../shell/add/controls';
import { lacksSpace } from '../../shell/add/free_space';
import { chooseCategory, setFolder } from '../../shell/add/save_target';
import { useFreeSpace } from '../../shell/add/use_free_space';
import { confirmCapture, reprobeCapture } from '../../shell/bridge/commands';
import { clipboardWrite } from '../../shell/clipboard';
import type { PendingCapture, StartMode } from '../../shell/records/generated';
import { useItemStore } from '../../shell/stores/item_store';
import { toastOnError } from '../../shell/stores/toast_store';
import { fileExtension, fileIcon, t, translatedName } from '../../texts';
import { captureDecision, emptyForm, takeIn, type CaptureForm, type ConflictChoice } from './capture_form';
import { captureAddressProblem, captureBadges, captureSize } from './capture_view';
import { useTargetExists } from './use_target_exists';
import { ZipContents } from './ZipContents';
import { isPeekableZip } from './zip_contents_model';

// A change of the form: a capture taken in, or values the user set.
export type CaptureChange = { take: PendingCapture } | { set: Partial<CaptureForm> };
const step = (form: CaptureForm, change: CaptureChange): CaptureForm =>
  'take' in change ? takeIn(form, change.take) : { ...form, ...change.set };

export const useCaptureForm = () => useReducer(step, emptyForm);

function FileTile({ name, kind, category }: { name: string; kind: string; category: string }) {
  const { icon, tint } = fileIcon({ kind: kind as PendingCapture['kind'], fileName: name, category });
  return (
    <span className="capture-tile" style={{ ['--tile-tint' as string]: `var(${tint})` }} aria-hidden="true">
      <Icon name={icon} size={20} />
      <span className="capture-tile__ext">{fileExtension(name).slice(0, 4)}</span>
    </span>
  );
}

export type CaptureViewProps = {
  id: string;
  capture: PendingCapture | null;
  form: CaptureForm;
  change: (change: CaptureChange) => void;
  // An added download came back.
  onConfirmed: () => void;
  onCancel: () => void;
};

export function CaptureView({ id, capture, form, change, onConfirmed, onCancel }: CaptureViewProps) {
  const categories = useItemStore((s) => s.categories);
  const queues = useItemStore((s) => s.queues);
  const downloads = useItemStore((s) => s.settings?.downloads ?? null);
  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  const [conflict, setConflict] = useState<ConflictChoice>('rename');
  const [rememberDir, setRememberDir] = useState(false);
  const [descriptionOpen, setDescriptionOpen] = useState(true);
  const [busy, setBusy] = useState(false);
  const free = useFreeSpace(form.target.folder);

  const shownName = form.fileName || capture?.fileName || '';
  const category = categories.find((c) => c.id === form.target.category);
  const short = lacksSpace(capture?.size, free);
  const addressProblem = captureAddressProblem(capture);
  const exists = useTargetExists(capture, form.target.folder, form.fileName.trim() || capture?.fileName || '');

  const start = async (mode: StartMode) => {
    if (!capture || busy) return;
    setBusy(true);
    const decision = captureDecision(capture, form, { mode, username, password, rememberDir, conflict, exists });
    const added = await toastOnError(confirmCapture(decision), t('Could not add the download'));
    setBusy(false);
    if (added) onConfirmed();
  };
  const retry = () => reprobeCapture(id, username, password);

  return (
    <div className="capture-view" data-view="capture">
      <div className="capture-view__body">
      <div className="add-field add-field--stacked">
        <span className="add-field__label">{t('Address')}</span>
        <div className="capture-address">
          <span className={`add-input add-input--mono add-input--readonly${addressProblem ? ' add-input--invalid' : ''}`}>
            <Icon name="link" size={14} />
            <span className="capture-address__url" dir="ltr" data-tip={capture?.url}>{capture?.url ?? '…'}</span>
          </span>
          <button type="button" className="button add-icon-button" aria-label={t('Copy address')} data-tip={t('Copy address')}
            disabled={!capture} onClick={() => capture && void clipboardWrite(capture.url)}>
            <Icon name="copy" size={14} />
          </button>
        </div>
        {addressProblem ? <p className="add-hint add-hint--error" role="alert">{addressProblem}</p> : null}
      </div>

      <section className="capture-card">
        {capture ? <FileTile name={shownName} kind={capture.kind} category={form.target.category} /> : <span className="capture-tile" />}
        <div className="capture-card__main">
          <input type="text" className="capture-card__name" aria-label={t('File name')} spellCheck={false} value={form.fileName}
            onChange={(e) => change({ set: { fileName: e.target.value, nameSet: true } })} />
          <div className="capture-badges">
            {capture
              ? captureBadges(capture).map((badge, index) => (
                  <span key={index} className={`capture-badge capture-badge--${badge.tone}`} data-tip={badge.tip}>
                    {badge.icon ? <Icon name={badge.icon} size={12} className={badge.spin ? 'icon--spin' : undefined} /> : null}
                    <span>{badge.text}</span>
                  </span>
                ))
              : null}
          </div>
        </div>
        <div className="capture-card__size">
          <span className="capture-card__figure">{captureSize(capture)}</span>
          <FreeSpaceNote free={free} needed={capture?.size} />
        </div>
      </section>

      {capture?.needsAuth ? (
        <section className="capture-box capture-box--auth">
          <Icon name="lock" size={16} className="capture-box__icon" />
          <LoginFields username={username} password={password} setUsername={setUsername} setPassword={setPassword}
            onEnter={() => void retry().catch(() => {})} />
          <button type="button" className="button" onClick={() => void toastOnError(retry(), t('Could not retry'))}>{t('Retry')}</button>
        </section>
      ) : null}

      {exists ? (
        <section className="capture-box capture-box--conflict">
          <Icon name="warning" size={16} className="capture-box__icon" />
          <span className="capture-box__text">{t('A file with this name already exists.')}</span>
          <div className="add-segmented" role="radiogroup" aria-label={t('When the file exists')}>
            {([['rename', t('Keep both')], ['overwrite', t('Overwrite')]] as const).map(([value, label]) => (
              <button key={value} type="button" role="radio" aria-checked={conflict === value} onClick={() => setConflict(value)}>{label}</button>
            ))}
          </div>
        </section>
      ) : null}

      <div className="capture-save">
        <SaveFolderField value={form.target.folder} onSet={(folder) => change({ set: { target: setFolder(form.target, folder) } })} />
        <CategoryChoice value={form.target.category} categories={categories}
          onChoose={(categoryId) => change({ set: { categorySet: true, target: chooseCategory(form.target, categoryId, categories, downloads) } })} />
      </div>

      <div className="capture-checks">
        <label className="add-check">
          <input type="checkbox" checked={rememberDir} onChange={(e) => setRememberDir(e.target.checked)} />
          <span>{t('Remember this folder for {category}', { category: category ? translatedName(category.name) : t('this category') })}</span>
        </label>
        <button type="button" className="add-disclosure" aria-expanded={descriptionOpen} onClick={() => setDescriptionOpen((open) => !open)}>
          <Icon name={descriptionOpen ? 'chevron-down' : 'chevron-right'} size={12} />
          <span>{t('Description')}</span>
        </button>
      </div>
      {descriptionOpen ? (
        <textarea className="capture-description" aria-label={t('Description')} placeholder={t('Optional note shown in the list')}
          value={form.description} onChange={(e) => change({ set: { description: e.target.value } })} />
      ) : null}
      {isPeekableZip(capture) ? <ZipContents captureId={id} folder={form.target.folder} /> : null}
      </div>

      <StartButtons queues={queues} ready={capture !== null && addressProblem === null} busy={busy} short={short} onStart={(mode) => void start(mode)}
        onCancel={onCancel} />
    </div>
  );
}
