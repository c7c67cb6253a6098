// Step 0: the start page, the project's name, a login and cookies.

import { Icon } from '../../assets/icons/Icon';
import type { GrabberConfig } from '../../shell/records/generated';
import { t, urlHost } from '../../texts';
import { isValidStartPage } from './grabber_model';

function Field({ label, hint, children }: { label: string; hint?: string; children: React.ReactNode }) {
  return (
    <label className="field grab-field">
      <span className="field__label">{label}</span>
      {children}
      {hint ? <span className="grab-field__hint">{hint}</span> : null}
    </label>
  );
}

export function StartStep({ config, name, onName, onChange, onNext }: {
  config: GrabberConfig; name: string; onName: (name: string) => void; onChange: (change: Partial<GrabberConfig>) => void; onNext: () => void;
}) {
  const login = config.login;
  const setLogin = (change: Partial<NonNullable<GrabberConfig['login']>>) => login && onChange({ login: { ...login, ...change } });
  return (
    <>
      <div className="grab-body">
        <Field label={t('Start page')} hint={t('Vandu follows links from here according to the rules on the next step.')}>
          <span className="grab-address">
            <Icon name="globe" size={14} />
            <input data-autofocus className="input input--mono grab-address__input" type="text" spellCheck={false} autoComplete="off"
              placeholder="https://example.com/gallery/" value={config.startUrl} onChange={(e) => onChange({ startUrl: e.target.value })} />
          </span>
        </Field>
        <Field label={t('Project name')}>
          <input className="input" type="text" spellCheck={false} autoComplete="off" value={name}
            placeholder={urlHost(config.startUrl.trim()) || t('My crawl')} onChange={(e) => onName(e.target.value)} />
        </Field>
        <label className="grab-check">
          <input type="checkbox" checked={login !== null}
            onChange={(e) => onChange({ login: e.target.checked ? { username: '', password: '', formUrl: null, formFields: [] } : null })} />
          <span>{t('The site needs a login')}</span>
        </label>
        {login ? (
          <div className="grab-login">
            <Field label={t('User name')}>
              <input className="input" type="text" autoComplete="off" value={login.username} onChange={(e) => setLogin({ username: e.target.value })} />
            </Field>
            <Field label={t('Password')}>
              <input className="input" type="password" autoComplete="off" value={login.password} onChange={(e) => setLogin({ password: e.target.value })} />
            </Field>
            <Field label={t('Login form address')} hint={t('Leave empty for HTTP authentication.')}>
              <input className="input input--mono" type="text" spellCheck={false} autoComplete="off" value={login.formUrl ?? ''}
                onChange={(e) => setLogin({ formUrl: e.target.value === '' ? null : e.target.value })} />
            </Field>
          </div>
        ) : null}
        <Field label={t('Cookies')} hint={t('Optional — paste a Cookie header to reuse a browser session.')}>
          <input className="input input--mono" type="text" spellCheck={false} autoComplete="off" placeholder="name=value; other=value"
            value={config.cookies} onChange={(e) => onChange({ cookies: e.target.value })} />
        </Field>
      </div>
      <footer className="grab-footer">
        <span className="grab-footer__space" />
        <button type="button" className="button button--primary" disabled={!isValidStartPage(config.startUrl)} onClick={onNext}>
          {t('Next: rules')}
        </button>
      </footer>
    </>
  );
}
