// The modal dialog frame: a scrim over the window (a press on it closes), a focus trap cycling Tab
// and Shift+Tab through the enabled controls, Escape closes; an optional header with icon, title and
// a Close button, the body and an optional footer. 30 ms after opening the first matching control
// gets focus; on close focus goes back to where it was.

import { useEffect, useLayoutEffect, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { after } from '../clock';
import { isTopLayer, pushLayer } from '../layers';
import { t } from '../../texts';
import { Icon } from '../../assets/icons/Icon';
import { useOpeningRipple } from '../graphics/opening_ripple';

export type ModalDialogProps = {
  open: boolean;
  onClose: () => void;
  title?: ReactNode;
  icon?: string;
  // 480 px unless given.
  width?: number;
  height?: number;
  footer?: ReactNode;
  variant?: 'dialog' | 'sheet';
  // The control focused first (a selector inside the dialog).
  initialFocus?: string;
  className?: string;
  // The accessible name when the title is not plain text.
  label?: string;
  children?: ReactNode;
};

const focusable =
  'button:not([disabled]), [href], input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

// What gets focus first: the selector's match, else for dialogs the first input, text area, select
// or marked element, for sheets only a marked one.
function firstFocus(box: HTMLElement, variant: 'dialog' | 'sheet', initialFocus?: string): HTMLElement | null {
  const pick = (selector: string) => box.querySelector<HTMLElement>(selector);
  if (initialFocus) return pick(initialFocus);
  if (variant === 'sheet') return pick('[data-autofocus]');
  return pick('input:not([disabled]):not([type="hidden"]), textarea:not([disabled]), select:not([disabled]), [data-autofocus]');
}

// The Tab step inside the trap: the control to focus next, or null to let the browser move.
export function trapStep(controls: HTMLElement[], active: Element | null, back: boolean): HTMLElement | null {
  if (controls.length === 0) return null;
  const at = active ? controls.indexOf(active as HTMLElement) : -1;
  if (at < 0) return back ? controls[controls.length - 1]! : controls[0]!;
  const next = (at + (back ? -1 : 1) + controls.length) % controls.length;
  return controls[next]!;
}

export function ModalDialog(props: ModalDialogProps) {
  if (!props.open) return null;
  return createPortal(<OpenDialog {...props} />, document.body);
}

function OpenDialog({ onClose, title, icon, width = 480, height, footer, variant = 'dialog', initialFocus, className, label, children }: ModalDialogProps) {
  const box = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  useOpeningRipple(box, true, { fallback: 'center' });

  useLayoutEffect(() => {
    const returnTo = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const escape = () => closeRef.current();
    const pop = pushLayer('modal', escape);
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Tab' || !isTopLayer(escape) || !box.current) return;
      const controls = [...box.current.querySelectorAll<HTMLElement>(focusable)].filter((el) => el.getClientRects().length > 0);
      const next = trapStep(controls, document.activeElement, e.shiftKey);
      e.preventDefault();
      next?.focus();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      pop();
      window.removeEventListener('keydown', onKey);
      if (returnTo && returnTo.isConnected) returnTo.focus();
    };
  }, []);

  useEffect(
    () =>
      after(30, () => {
        if (box.current) firstFocus(box.current, variant, initialFocus)?.focus();
      }),
    [variant, initialFocus],
  );

  const header = title !== undefined || icon !== undefined;
  return (
    <div className={`modal-scrim modal-scrim--${variant}`} onPointerDown={(e) => e.target === e.currentTarget && onClose()}>
      <div ref={box} role="dialog" aria-modal="true" aria-label={label ?? (typeof title === 'string' ? title : undefined)}
        className={`modal modal--${variant}${className ? ` ${className}` : ''}`} style={{ width, height }} tabIndex={-1}>
        {header ? (
          <header className="modal__header">
            {icon ? <span className="modal__icon"><Icon name={icon} size={18} /></span> : null}
            <h2 className="modal__title">{title}</h2>
            <button type="button" className="modal__close" aria-label={t('Close')} data-tip={t('Close')} onClick={onClose}>
              <Icon name="x" size={16} />
            </button>
          </header>
        ) : null}
        <div className="modal__body">{children}</div>
        {footer ? <footer className="modal__footer">{footer}</footer> : null}
      </div>
    </div>
  );
}
