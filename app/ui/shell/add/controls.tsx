// The controls every add window ends in: the save-folder field, the category choice, the free
// space under the size, and the start buttons (full and compact); and the login fields.

import { Icon } from '../../assets/icons/Icon';
import { pickFolder } from '../pickers';
import type { Category, Queue, StartMode } from '../records/generated';
import { openMenu } from '../menu/open_menu';
import type { MenuEntry } from '../stores/ui_store';
import { categoryIcon, formatSize, t, translatedName } from '../../texts';
import { lacksSpace, type FreeSpace } from './free_space';
import { addToQueueMenu, moreStartOptions } from './start_menu';

// "User name" and "Password" side by side; Enter in the password runs `onEnter`. Both are the
// caller's texts: `<LoginFields>` keeps nothing.
export function LoginFields({ username, password, setUsername, setPassword, onEnter }: {
  username: string; password: string; setUsername: (text: string) => void; setPassword: (text: string) => void; onEnter: () => void;
}) {
  return (
    <>
      <span className="add-input">
        <Icon name="user" size={14} />
        <input type="text" aria-label={t('User name')} placeholder={t('User name')} autoComplete="off" spellCheck={false}
          value={username} onChange={(e) => setUsername(e.target.value)} />
      </span>
      <span className="add-input">
        <Icon name="key" size={14} />
        <input type="password" aria-label={t('Password')} placeholder={t('Password')} autoComplete="off" value={password}
          onChange={(e) => setPassword(e.target.value)}
          onKeyDown={(e) => {
            if (e.key !== 'Enter') return;
            e.preventDefault();
            onEnter();
          }} />
      </span>
    </>
  );
}

// "Save to": the folder value and "Browse…"; typing and picking both call `onSet`.
export function SaveFolderField({ value, onSet, placeholder }: { value: string; onSet: (folder: string) => void; placeholder?: string }) {
  const browse = async () => {
    const picked = await pickFolder(value || null);
    if (picked !== null) onSet(picked);
  };
  return (
    <div className="add-field add-field--folder">
      <span className="add-field__label">{t('Save to')}</span>
      <div className="add-input">
        <Icon name="folder" size={14} />
        <input type="text" aria-label={t('Save folder')} value={value} spellCheck={false} placeholder={placeholder}
          onChange={(e) => onSet(e.target.value)} />
      </div>
      <button type="button" className="button" onClick={() => void browse()}>{t('Browse…')}</button>
    </div>
  );
}

// "Category": the chosen category, a menu of every category.
export function CategoryChoice({ value, categories, onChoose }: {
  value: string; categories: readonly Category[]; onChoose: (id: string) => void;
}) {
  const chosen = categories.find((c) => c.id === value);
  const entries = (): MenuEntry[] =>
    categories.map((c) => ({ type: 'item', label: translatedName(c.name), icon: categoryIcon(c), checked: c.id === value, run: () => onChoose(c.id) }));
  return (
    <div className="add-field add-field--category">
      <span className="add-field__label" id="add-category-label">{t('Category')}</span>
      <button type="button" className="button add-select" aria-labelledby="add-category-label" aria-haspopup="menu"
        onClick={(e) => openMenu(e.currentTarget, entries())}>
        {chosen ? <Icon name={categoryIcon(chosen)} size={14} /> : null}
        <span className="add-select__text">{chosen ? translatedName(chosen.name) : value}</span>
        <Icon name="chevron-down" size={12} />
      </button>
    </div>
  );
}

// "{size} free" under the download's size, in the danger colour when the download does not fit;
// nothing while the free space is unknown.
export function FreeSpaceNote({ free, needed }: { free: FreeSpace; needed: number | null | undefined }) {
  if (free === null) return null;
  return (
    <span className={`add-free${lacksSpace(needed, free) ? ' add-free--short' : ''}`}>
      {t('{size} free', { size: formatSize(free) })}
    </span>
  );
}

type StartProps = {
  queues: readonly Queue[];
  // The window has what it needs to confirm.
  ready: boolean;
  busy: boolean;
  // The free space keeps the primary button from starting now.
  short: boolean;
  onStart: (mode: StartMode) => void;
};

function Primary({ label, icon, ready, busy, short, onStart }: StartProps & { label: string; icon?: string }) {
  return (
    <button type="button" className="button button--primary" disabled={!ready || busy || short}
      data-tip={short ? t('Not enough free space') : undefined} onClick={() => onStart({ type: 'now' })}>
      {icon ? <Icon name={icon} size={14} /> : null}
      <span>{label}</span>
    </button>
  );
}

// "Download later" joined with "More start options", then Cancel and "Start download".
export function StartButtons(props: StartProps & { onCancel: () => void }) {
  const { queues, ready, busy, onStart, onCancel } = props;
  const off = !ready || busy;
  return (
    <div className="add-footer">
      <div className="add-joined">
        <button type="button" className="button" disabled={off} onClick={() => onStart({ type: 'later' })}>
          <Icon name="clock" size={14} />
          <span>{t('Download later')}</span>
        </button>
        <button type="button" className="button add-chevron" aria-label={t('More start options')} aria-haspopup="menu"
          disabled={off} onClick={(e) => openMenu(e.currentTarget, moreStartOptions(queues, onStart))}>
          <Icon name="chevron-down" size={12} />
        </button>
      </div>
      <span className="add-footer__space" />
      <button type="button" className="button button--quiet" onClick={onCancel}>{t('Cancel')}</button>
      <Primary {...props} label={t('Start download')} icon="download" />
    </div>
  );
}

// "Later" joined with "Add to queue", then the window's primary button, which `primaryReady`
// (when given) may hold back while the other two can start.
export function CompactStartButtons(props: StartProps & { primaryLabel: string; primaryIcon?: string; primaryReady?: boolean }) {
  const { queues, ready, busy, onStart } = props;
  const off = !ready || busy;
  return (
    <div className="add-start-compact">
      <div className="add-joined">
        <button type="button" className="button" disabled={off} onClick={() => onStart({ type: 'later' })}>{t('Later')}</button>
        <button type="button" className="button add-chevron" aria-label={t('Add to queue')} aria-haspopup="menu"
          disabled={off} onClick={(e) => openMenu(e.currentTarget, addToQueueMenu(queues, onStart))}>
          <Icon name="chevron-down" size={12} />
        </button>
      </div>
      <Primary {...props} ready={props.primaryReady ?? ready} label={props.primaryLabel} icon={props.primaryIcon} />
    </div>
  );
}
