// The site grabber sheet: one project in four steps (start page and access, rules, the running
// crawl, the files to download). It follows the "grabber" events of its project while open, so a
// crawl started before it opened goes on showing; the crawl itself runs on when it closes.

import { useEffect, useRef, useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { onCoreEvent } from '../../shell/bridge/client';
import * as commands from '../../shell/bridge/commands';
import type { GrabberConfig, GrabberProjectEvent } from '../../shell/records/generated';
import { useItemStore } from '../../shell/stores/item_store';
import { toastOnError } from '../../shell/stores/toast_store';
import { t } from '../../texts';
import { refreshProjects, startCrawl } from './grabber_actions';
import { windowGrabberDeps as deps } from './grabber_deps';
import {
  STEPS, finishedToast, initialSheet, joinSelection, reduceCrawl, startedCrawl, stepState, withStoredFiles, type CrawlState, type Step,
} from './grabber_model';
import { CrawlStep } from './CrawlStep';
import { ResultsStep } from './ResultsStep';
import { RulesStep } from './RulesStep';
import { StartStep } from './StartStep';
import './grabber.css';

function StepBar({ step, filesFound, onChoose }: { step: Step; filesFound: boolean; onChoose: (step: Step) => void }) {
  return (
    <ol className="grab-steps">
      {STEPS.map((label, i) => {
        const state = stepState(i as Step, step, filesFound);
        return (
          <li key={label}>
            <button type="button" className={`grab-steps__step${state.current ? ' is-current' : ''}${state.done ? ' is-done' : ''}`}
              aria-current={state.current ? 'step' : undefined} disabled={!state.reachable} onClick={() => onChoose(i as Step)}>
              <span className="grab-steps__number">{state.done ? <Icon name="check" size={12} /> : i + 1}</span>
              <span>{t(label)}</span>
            </button>
          </li>
        );
      })}
    </ol>
  );
}

export function GrabberSheet({ projectId: openedId }: { projectId?: string }) {
  const opened = useItemStore((s) => s.grabberProjects.find((p) => p.id === openedId));
  const settings = useItemStore((s) => s.settings);
  const finishedBefore = useItemStore((s) => (openedId === undefined ? 0 : (s.grabberFinishes[openedId] ?? 0)));
  const [initial] = useState(() => initialSheet(opened, settings, finishedBefore));
  const [step, setStep] = useState<Step>(initial.step);
  const [name, setName] = useState(initial.name);
  const [config, setConfig] = useState<GrabberConfig>(initial.config);
  const [projectId, setProjectId] = useState<string | null>(initial.projectId);
  const [crawl, setCrawlState] = useState<CrawlState>(initial.crawl);
  const [selection, setSelection] = useState<Set<string>>(() => new Set(initial.crawl.files.map((f) => f.url)));
  const live = useRef({ crawl: initial.crawl, projectId: initial.projectId });

  const setCrawl = (next: CrawlState) => {
    const before = live.current.crawl.files;
    live.current.crawl = next;
    setCrawlState(next);
    if (next.files !== before) setSelection((s) => joinSelection(s, before, next.files));
  };

  useEffect(() => {
    let gone = false;
    let stop: (() => void) | undefined;
    void onCoreEvent((event) => {
      if (event.type !== 'grabber') return;
      const { crawl: next, outcome } = reduceCrawl(live.current.crawl, live.current.projectId, event.payload as GrabberProjectEvent);
      if (next === live.current.crawl) return;
      setCrawl(next);
      if (outcome.moveToResults) setStep(3);
      if (outcome.last) {
        const shown = finishedToast(outcome.last);
        deps.toast(t(shown.title), {
          kind: 'success', body: t('{files} on {count} pages', { files: t('{count} files', { count: shown.files }), count: shown.pages }),
        });
        const id = live.current.projectId;
        void refreshProjects(deps).then((projects) => {
          if (!gone && projects && id === live.current.projectId) setCrawl(withStoredFiles(live.current.crawl, projects.find((p) => p.id === id)));
        });
      }
    }).then((unsubscribe) => {
      if (gone) unsubscribe();
      else stop = unsubscribe;
    });
    return () => {
      gone = true;
      stop?.();
    };
  }, []);

  const start = async () => {
    const project = await startCrawl(deps, projectId, name, config);
    if (!project) return;
    live.current.projectId = project.id;
    setProjectId(project.id);
    setCrawl(startedCrawl(config.startUrl));
    setStep(2);
  };

  const edit = (change: Partial<GrabberConfig>) => setConfig((c) => ({ ...c, ...change }));
  return (
    <div className="grabber">
      <StepBar step={step} filesFound={crawl.files.length > 0} onChoose={setStep} />
      {step === 0 ? <StartStep config={config} name={name} onName={setName} onChange={edit} onNext={() => setStep(1)} />
        : step === 1 ? <RulesStep config={config} onChange={edit} onBack={() => setStep(0)} onStart={() => void start()} />
          : step === 2 ? (
            <CrawlStep crawl={crawl} maxPages={config.maxPages} onReview={() => setStep(3)}
              onStop={() => projectId && void toastOnError(commands.stopGrabber(projectId))} />
          ) : projectId ? (
            <ResultsStep projectId={projectId} files={crawl.files} selection={selection} onSelection={setSelection}
              defaultDir={settings?.downloads.defaultDir ?? ''} onBack={() => setStep(2)} />
          ) : null}
    </div>
  );
}
