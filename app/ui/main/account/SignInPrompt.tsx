// The small dialog that invites a signed-out user to sign in, once per run of the program, 700 ms
// after everything else has settled (see prompt_decision.ts). Closing it with "Don't ask again"
// ticked ends it for good; a sign-in while it is open closes it with a toast.

import { useEffect, useRef, useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { appRunId } from '../../shell/bridge/commands';
import { after } from '../../shell/clock';
import { ModalDialog } from '../../shell/modal/ModalDialog';
import { useRelayPolling, useRelayState } from '../../shell/speed';
import { useItemStore } from '../../shell/stores/item_store';
import { toast } from '../../shell/stores/toast_store';
import { useUiStore } from '../../shell/stores/ui_store';
import { t } from '../../texts';
import { AccountForm } from './AccountForm';
import { FORM_HEADING, type FormMode } from './account_form_rules';
import { NEVER_KEY, PROMPT_DELAY_MS, promptDecision, readKey, RUN_KEY, writeKey } from './prompt_decision';
import './account.css';

export function SignInPrompt() {
  useRelayPolling();
  // The two figures it reads, not the account record: each relay snapshot is a new record, and the
  // open dialog would render again at every poll.
  const signedIn = useRelayState((s) => s.snap.account?.signedIn);
  const email = useRelayState((s) => s.snap.account?.email);
  const onboardingDone = useItemStore((s) => s.settings?.onboardingDone ?? true);
  const overlayOpen = useUiStore((s) => s.sheet !== null || s.dialog !== null);
  const [runId, setRunId] = useState<number | null>(null);
  const [open, setOpen] = useState(false);
  const [mode, setMode] = useState<FormMode>('in');
  const [never, setNever] = useState(false);
  const decided = useRef(false);

  useEffect(() => {
    let live = true;
    appRunId().then((id) => live && setRunId(Number(id)), () => live && setRunId(0));
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    if (decided.current) return undefined;
    const decision = promptDecision({
      account: signedIn === undefined ? undefined : { signedIn },
      onboardingDone, overlayOpen, runId, never: readKey(NEVER_KEY), shownRun: readKey(RUN_KEY),
    });
    if (decision === 'skip') decided.current = true;
    if (decision !== 'show') return undefined;
    return after(PROMPT_DELAY_MS, () => {
      writeKey(RUN_KEY, String(runId));
      decided.current = true;
      setOpen(true);
    });
  }, [signedIn, onboardingDone, overlayOpen, runId]);

  useEffect(() => {
    if (open && signedIn === true) {
      setOpen(false);
      toast(t('Signed in'), { kind: 'success', body: email ?? undefined });
    }
  }, [open, signedIn, email]);

  const close = () => {
    if (never) writeKey(NEVER_KEY, '1');
    setOpen(false);
  };

  return (
    <>
    <div data-region="signin-prompt" hidden />
    <ModalDialog open={open} onClose={close} width={420} label={t(FORM_HEADING[mode])} className="signin-prompt"
      initialFocus='input[type="email"]'>
      <div className="signin-prompt__head">
        <span className="signin-prompt__mark" aria-hidden="true">V</span>
        <h2 className="signin-prompt__title">{t(FORM_HEADING[mode])}</h2>
        <p className="signin-prompt__lead">{t('Sign in to combine this PC’s connection with your phone’s through Phone Relay.')}</p>
      </div>
      <AccountForm mode="in" onModeChange={setMode} autoFocus />
      <div className="signin-prompt__foot">
        <label className="signin-prompt__never">
          <input type="checkbox" checked={never} onChange={(e) => setNever(e.target.checked)} />
          <span>{t("Don't ask again")}</span>
        </label>
        <button type="button" className="button button--quiet signin-prompt__later" onClick={close}>
          <span>{t('Not now')}</span>
          <Icon name="chevron-right" size={12} />
        </button>
      </div>
    </ModalDialog>
    </>
  );
}
