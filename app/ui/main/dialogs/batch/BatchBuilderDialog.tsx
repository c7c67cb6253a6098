// "Batch download": many links from an address pattern or from pasted text, gathered by the back
// end into a pending batch (which opens the batch window). Each opening starts from an empty
// pattern, the sample shown as its placeholder (so that a stray Enter adds nothing), and an empty
// list; the chosen source stays while the main window lives.

import { useState, type KeyboardEvent } from 'react';
import { Icon } from '../../../assets/icons/Icon';
import * as commands from '../../../shell/bridge/commands';
import { ModalDialog } from '../../../shell/modal/ModalDialog';
import { toastOnError } from '../../../shell/stores/toast_store';
import { t, tRich } from '../../../texts';
import { patternPreview, SAMPLE_PATTERN } from './pattern_preview';
import '../item_dialogs.css';

type Source = 'pattern' | 'text';
let lastSource: Source = 'pattern';

export function BatchBuilderDialog({ onClose }: { onClose: () => void }) {
  const [source, setSourceState] = useState<Source>(lastSource);
  const [pattern, setPattern] = useState('');
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  const setSource = (next: Source) => {
    lastSource = next;
    setSourceState(next);
  };
  const given = source === 'pattern' ? pattern : text;
  const ready = given.trim() !== '' && !busy;
  const preview = patternPreview(pattern);

  const go = async () => {
    if (!ready) return;
    setBusy(true);
    const pending = source === 'pattern' ? commands.batchFromPattern(pattern) : commands.batchFromText(text);
    const batch = await toastOnError(pending, t('Could not build the list'));
    setBusy(false);
    if (batch) onClose();
  };
  const onPatternKey = (e: KeyboardEvent) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    void go();
  };

  const footer = (
    <>
      <span className="dialog-footer__space" />
      <button type="button" className="button" onClick={onClose}>{t('Cancel')}</button>
      <button type="button" className="button button--primary" disabled={!ready} onClick={() => void go()}>{t('Continue')}</button>
    </>
  );
  const option = (value: Source, label: string) => (
    <button type="button" role="radio" aria-checked={source === value} onClick={() => setSource(value)}>{label}</button>
  );
  return (
    <ModalDialog open onClose={onClose} title={t('Batch download')} icon="list" width={580} footer={footer} className="item-dialog batch-builder">
      <div className="item-segmented" role="radiogroup" aria-label={t('Batch source')}>
        {option('pattern', t('Address pattern'))}
        {option('text', t('Paste a list'))}
      </div>
      {source === 'pattern' ? (
        <div className="field">
          <span className="field__label">{t('Pattern')}</span>
          <div className="item-dialog__folder">
            <Icon name="link" size={14} />
            <input className="input input--mono" aria-label={t('Address pattern')} spellCheck={false} value={pattern}
              placeholder={SAMPLE_PATTERN}
              onChange={(e) => setPattern(e.target.value)} onKeyDown={onPatternKey} />
          </div>
          <span className="field__hint">
            {tRich('Use {numbers} for numbers (zero-padded), {letters} for letters.', {
              numbers: <code key="numbers">[001-120]</code>, letters: <code key="letters">[a-z]</code>,
            })}
          </span>
          {preview ? (
            <div className="batch-builder__preview">
              <span>{preview.first}</span>
              <span className="batch-builder__count">{t('… {count} files …', { count: preview.count })}</span>
              <span>{preview.last}</span>
            </div>
          ) : null}
        </div>
      ) : (
        <label className="field">
          <span className="field__label">{t('Addresses')}</span>
          <span className="field__hint">{t('Any text — every http(s), ftp and magnet address found is added.')}</span>
          <textarea className="input batch-builder__text" rows={7} aria-label={t('Addresses')} placeholder={t('Paste links, one per line')}
            spellCheck={false} value={text} onChange={(e) => setText(e.target.value)} />
        </label>
      )}
    </ModalDialog>
  );
}
