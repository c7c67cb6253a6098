// Step 1: which files to collect and how far the crawl goes.

import { Icon } from '../../assets/icons/Icon';
import { ListField, NumberField, Segmented, Stepper, Switch } from '../../shell/controls';
import { listText } from '../../shell/controls/field_text';
import { useFieldText } from '../../shell/controls/use_field_text';
import type { GrabberConfig, Scope } from '../../shell/records/generated';
import { markText, t } from '../../texts';
import { FILE_GROUPS, canStartCrawl, chipOn, committedExtensions, toggleChip } from './grabber_model';

const SCOPES: readonly { value: Scope; label: string }[] = [
  { value: 'subPath', label: markText('This folder') },
  { value: 'sameHost', label: markText('Same host') },
  { value: 'sameDomain', label: markText('Same site') },
  { value: 'any', label: markText('Any site') },
];

function Row({ title, hint, children }: { title: string; hint?: string; children: React.ReactNode }) {
  return (
    <div className="grab-rule">
      <div className="grab-rule__text">
        <span className="grab-rule__title">{title}</span>
        {hint ? <span className="grab-field__hint">{hint}</span> : null}
      </div>
      <div className="grab-rule__control">{children}</div>
    </div>
  );
}

function ExtensionsField({ value, onCommit }: { value: readonly string[]; onCommit: (list: readonly string[]) => void }) {
  const [text, setText] = useFieldText(listText(value));
  return (
    <textarea className="input list-field grab-extensions" rows={2} spellCheck={false} aria-label={t('Extensions')} value={text}
      onChange={(e) => setText(e.target.value)}
      onBlur={() => {
        const next = committedExtensions(text, value);
        if (next !== value) onCommit(next);
        setText(listText(next));
      }} />
  );
}

export function RulesStep({ config, onChange, onBack, onStart }: {
  config: GrabberConfig; onChange: (change: Partial<GrabberConfig>) => void; onBack: () => void; onStart: () => void;
}) {
  return (
    <>
      <div className="grab-body">
        <div className="field grab-field">
          <span className="field__label">{t('File types to collect')}</span>
          <div className="grab-chips">
            {FILE_GROUPS.map((group) => {
              const on = chipOn(config.extensions, group);
              return (
                <button key={group.id} type="button" className={`grab-chip${on ? ' is-on' : ''}`} aria-pressed={on}
                  onClick={() => onChange({ extensions: toggleChip(config.extensions, group) })}>
                  <Icon name={group.icon} size={14} />
                  <span>{t(group.label)}</span>
                </button>
              );
            })}
          </div>
        </div>
        <label className="field grab-field">
          <span className="field__label">{t('Extensions')}</span>
          <ExtensionsField value={config.extensions} onCommit={(list) => onChange({ extensions: [...list] })} />
          <span className="grab-field__hint">{t('Comma separated, edit freely.')}</span>
        </label>
        <div className="grab-rules">
          <Row title={t('Link depth')}>
            <Stepper value={config.depth} min={0} max={10} label={t('link depth')} onChange={(depth) => onChange({ depth })} />
          </Row>
          <Row title={t('Follow links on')}>
            <Segmented small label={t('Scope')} value={config.scope} onChange={(scope) => onChange({ scope })}
              options={SCOPES.map((s) => ({ value: s.value, label: t(s.label) }))} />
          </Row>
          <Row title={t('Maximum pages')}>
            <NumberField value={config.maxPages} min={1} max={100000} width={100} label={t('Maximum pages')} onCommit={(maxPages) => onChange({ maxPages })} />
          </Row>
          <Row title={t('Parallel requests')}>
            <Stepper value={config.concurrency} min={1} max={32} label={t('Parallel requests')} onChange={(concurrency) => onChange({ concurrency })} />
          </Row>
          <Row title={t('Include embedded media')} hint={t('Include embedded images & media (img, video, audio, srcset)')}>
            <Switch checked={config.includeEmbedded} label={t('Include embedded media')} onChange={(includeEmbedded) => onChange({ includeEmbedded })} />
          </Row>
          <Row title={t('Files from any host')} hint={t('Accept files hosted on other domains (CDNs)')}>
            <Switch checked={config.filesAnyHost} label={t('Files from any host')} onChange={(filesAnyHost) => onChange({ filesAnyHost })} />
          </Row>
          <Row title={t('Fetch file sizes')} hint={t('Look up file sizes (one HEAD request per file)')}>
            <Switch checked={config.fetchSizes} label={t('Fetch file sizes')} onChange={(fetchSizes) => onChange({ fetchSizes })} />
          </Row>
        </div>
        <label className="field grab-field">
          <span className="field__label">{t('Skip addresses containing')}</span>
          <ListField value={config.exclude} rows={2} label={t('Exclude patterns')} placeholder="logout, /tag/, ?sort="
            onCommit={(exclude) => onChange({ exclude })} />
        </label>
      </div>
      <footer className="grab-footer">
        <button type="button" className="button" onClick={onBack}>{t('Back')}</button>
        <span className="grab-footer__space" />
        <button type="button" className="button button--primary" disabled={!canStartCrawl(config)} onClick={onStart}>
          <Icon name="grabber" size={14} />
          <span>{t('Start crawl')}</span>
        </button>
      </footer>
    </>
  );
}
