// What the account form allows, apart from the view.

export type FormMode = 'in' | 'up' | 'reset';

export function canSubmit(mode: FormMode, email: string, password: string, busy: boolean): boolean {
  if (busy || !email.includes('@')) return false;
  if (mode === 'reset') return true;
  return password.length >= (mode === 'up' ? 8 : 1);
}

export const SUBMIT_LABEL: Readonly<Record<FormMode, string>> = {
  in: 'Sign in',
  up: 'Create account',
  reset: 'Send reset link',
};

export const FORM_HEADING: Readonly<Record<FormMode, string>> = {
  in: 'Sign in to Vandu',
  up: 'Create your Vandu account',
  reset: 'Reset password',
};
