// The toast stack: an icon by kind, the title, the body, an optional action and "Dismiss"; errors
// are announced as alerts, the others as status.

import { dismissToast, runToastAction, useToasts, type Toast } from './stores/toast_store';

const icons: Record<Toast['kind'], string> = { info: 'i', success: '✓', warning: '!', error: '!' };

export function Toasts() {
  const toasts = useToasts();
  return (
    <div className="toasts">
      {toasts.map((t) => (
        <div key={t.id} className={`toast toast--${t.kind}`} role={t.kind === 'error' ? 'alert' : 'status'} data-toast={t.id}>
          <span className="toast__icon" aria-hidden="true">
            {icons[t.kind]}
          </span>
          <div className="toast__text">
            <div className="toast__title">{t.title}</div>
            {t.body ? <div className="toast__body">{t.body}</div> : null}
          </div>
          {t.action ? (
            <button type="button" className="toast__action" onClick={() => runToastAction(t.id)}>
              {t.action.label}
            </button>
          ) : null}
          <button type="button" className="toast__dismiss" aria-label="Dismiss" onClick={() => dismissToast(t.id)}>
            ×
          </button>
        </div>
      ))}
    </div>
  );
}
