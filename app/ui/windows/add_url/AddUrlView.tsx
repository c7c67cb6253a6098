// The Add URL window's content: one address field, the optional user name and password, and
// Continue, which sends the address where it belongs (model window, torrent window or `add_url`).

import { useEffect, useRef, useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { addUrl, openWindow } from '../../shell/bridge/commands';
import { errorText } from '../../shell/bridge/reply';
import { LoginFields } from '../../shell/add/controls';
import { clipboardRead } from '../../shell/clipboard';
import { isDownloadLink, isTorrentLink, t } from '../../texts';
import { addressReason, isAcceptable, nextStep } from './address';

export function AddUrlView({ onDone, onCancel }: { onDone: () => void; onCancel: () => void }) {
  const [address, setAddress] = useState('');
  const [credentialsOpen, setCredentialsOpen] = useState(false);
  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const typed = useRef('');
  const running = useRef(false);

  // A link on the clipboard fills the field once, unless the user typed first.
  useEffect(() => {
    let live = true;
    void clipboardRead().then((text) => {
      const link = text.trim();
      if (live && typed.current === '' && isDownloadLink(link)) {
        typed.current = link;
        setAddress(link);
      }
    });
    return () => {
      live = false;
    };
  }, []);

  const edit = (text: string) => {
    typed.current = text;
    setAddress(text);
    setError('');
  };

  const proceed = async () => {
    if (running.current) return;
    const step = nextStep(address, { open: credentialsOpen, username, password });
    if (!step) {
      // Enter on an address that cannot go on says why instead of doing nothing.
      setError(addressReason(address) ?? '');
      return;
    }
    running.current = true;
    setBusy(true);
    setError('');
    try {
      if (step.command === 'open_window') await openWindow(step.kind, step.id);
      else await addUrl(step.args);
      onDone();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      running.current = false;
      setBusy(false);
    }
  };
  const onEnter = (e: React.KeyboardEvent) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      void proceed();
    }
  };

  const torrent = isTorrentLink(address);
  const reason = addressReason(address);
  const hint = error || reason || (torrent ? t('Torrent — you will choose the files next.') : t('Vandu checks the address and shows the Download File dialog.'));
  return (
    <div className="add-url" data-view="addurl">
      <label className="add-field add-field--stacked">
        <span className="add-field__label">{t('Address')}</span>
        <span className={`add-input add-input--mono${error ? ' add-input--invalid' : ''}`}>
          <Icon name={torrent ? 'magnet' : 'link'} size={14} />
          <input type="text" aria-label={t('Download address')} aria-invalid={error ? true : undefined} autoFocus spellCheck={false}
            placeholder={t('https://… , ftp://… or magnet:?…')} value={address} onChange={(e) => edit(e.target.value)} onKeyDown={onEnter} />
        </span>
      </label>
      <p className={`add-hint${error ? ' add-hint--error' : reason ? ' add-hint--warning' : ''}`} role={error ? 'alert' : undefined}
        data-reason={reason ?? undefined}>{hint}</p>
      <button type="button" className="add-disclosure" aria-expanded={credentialsOpen} onClick={() => setCredentialsOpen((open) => !open)}>
        <Icon name={credentialsOpen ? 'chevron-down' : 'chevron-right'} size={12} />
        <span>{t('Use a user name and password')}</span>
      </button>
      {credentialsOpen ? (
        <div className="add-credentials">
          <LoginFields username={username} password={password} setUsername={setUsername} setPassword={setPassword}
            onEnter={() => void proceed()} />
        </div>
      ) : null}
      <div className="add-footer">
        <span className="add-footer__space" />
        <button type="button" className="button button--quiet" onClick={onCancel}>{t('Cancel')}</button>
        <button type="button" className="button button--primary" disabled={busy || !isAcceptable(address)} onClick={() => void proceed()}>
          {busy ? t('Checking…') : t('Continue')}
        </button>
      </div>
    </div>
  );
}
