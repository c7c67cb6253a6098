// The schedule tab of the working copy: repeat, start, stop, how many at once, the queue's speed
// limit, the options and the finish action. Shown dimmed while the schedule is off, still editable.
// Where the system lets the program set no wake timer, the options say that waking cannot work.

import { useEffect, useState, type ReactNode } from 'react';
import { useStore } from 'zustand';
import { Icon } from '../../assets/icons/Icon';
import * as commands from '../../shell/bridge/commands';
import { Segmented, SpeedField, Stepper } from '../../shell/controls';
import { now } from '../../shell/clock';
import type { Queue, Schedule } from '../../shell/records/generated';
import { t } from '../../texts';
import { FINISH_ACTIONS } from './finish_actions';
import { WEEKDAYS } from './schedule_summary';
import {
  fieldValue, repeatKind, scheduleProblem, toggledDay, withCommand, withFinish, withRepeat, withStopAt, type RepeatKind,
} from './schedule_edits';
import type { PartialField, SchedulerStore } from './scheduler_store';

// The placeholder's example: a quoted script path and an option.
const EXAMPLE_COMMAND = '"/home/me/bin/after-downloads.sh" --quiet';

function Row({ label, hint, children }: { label: string; hint?: string; children: ReactNode }) {
  return (
    <div className="sched-row">
      <div className="sched-row__label">{label}</div>
      <div className="sched-row__control">
        {children}
        {hint ? <span className="sched-row__hint">{hint}</span> : null}
      </div>
    </div>
  );
}

function Check({ checked, onChange, children }: { checked: boolean; onChange: (next: boolean) => void; children: ReactNode }) {
  return (
    <label className="sched-check">
      <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      <span>{children}</span>
    </label>
  );
}

// A time or date field: a whole value (or an emptied field) goes into the copy; a value typed only
// in part (the field's bad input, checked on every change, key and blur) is marked partial and the
// copy keeps what it held.
function WhenField({ store, field, type, label, value, disabled, onValue }: {
  store: SchedulerStore; field: PartialField; type: 'time' | 'date'; label: string; value: string | null; disabled?: boolean;
  onValue: (value: string | null) => void;
}) {
  const partial = useStore(store, (s) => s.partial.includes(field));
  const check = (input: HTMLInputElement) => store.getState().setPartial(field, input.validity.badInput);
  return (
    <input className={`input sched-${type}${partial ? ' is-invalid' : ''}`} type={type} aria-label={label} aria-invalid={partial || undefined}
      value={value ?? ''} disabled={disabled}
      onChange={(e) => {
        check(e.target);
        if (!e.target.validity.badInput) onValue(fieldValue(e.target.value));
      }}
      onKeyUp={(e) => check(e.currentTarget)} onBlur={(e) => check(e.currentTarget)} />
  );
}

// Whether the back end can set wake timers, asked once when the tab opens; until it answers, or
// when it cannot be asked, it counts as able (no sentence shown on a guess).
function useWakeTimersAllowed() {
  const [allowed, setAllowed] = useState(true);
  useEffect(() => {
    let current = true;
    commands.wakeTimersAllowed().then((answer) => {
      if (current) setAllowed(answer !== false);
    }, () => {});
    return () => {
      current = false;
    };
  }, []);
  return allowed;
}

export function ScheduleTab({ store, copy }: { store: SchedulerStore; copy: Queue }) {
  const wakeAllowed = useWakeTimersAllowed();
  const s = copy.schedule;
  const edit = store.getState().edit;
  const schedule = (change: (old: Schedule) => Schedule) => edit((q) => ({ ...q, schedule: change(q.schedule) }));
  const kind = repeatKind(s);
  const problem = scheduleProblem(s, useStore(store, (st) => st.partial));
  const repeat: { value: RepeatKind; label: string }[] = [
    { value: 'once', label: t('Once') }, { value: 'daily', label: t('Every day') }, { value: 'days', label: t('On days') },
  ];
  return (
    <div className={`sched-tab${s.enabled ? '' : ' is-dim'}`}>
      <Row label={t('Repeat')}>
        <Segmented small label={t('Repeat')} value={kind} options={repeat}
          onChange={(next) => {
            if (next !== 'once') store.getState().setPartial('onceDate', false);
            schedule((old) => withRepeat(old, next, now()));
          }} />
      </Row>
      <Row label={t('Start at')}>
        <WhenField store={store} field="startTime" type="time" label={t('Start time')} value={s.startTime}
          onValue={(startTime) => schedule((old) => ({ ...old, startTime }))} />
        {kind === 'once' ? (
          <WhenField store={store} field="onceDate" type="date" label={t('Date')} value={s.onceDate}
            onValue={(onceDate) => schedule((old) => ({ ...old, onceDate }))} />
        ) : null}
        {kind === 'days' ? (
          <span className="sched-days" role="group" aria-label={t('Weekdays')}>
            {WEEKDAYS.map(({ day, label }) => (
              <button key={day} type="button" aria-pressed={s.days.includes(day)} className={s.days.includes(day) ? 'is-on' : undefined}
                onClick={() => schedule((old) => ({ ...old, days: toggledDay(old.days, day) }))}>{t(label)}</button>
            ))}
          </span>
        ) : null}
      </Row>
      <Row label={t('Stop at')} hint={t('Unfinished files pause and continue next time')}>
        <Check checked={s.stopTime !== null} onChange={(on) => {
          if (!on) store.getState().setPartial('stopTime', false);
          schedule((old) => withStopAt(old, on));
        }}>{t('Stop at a time')}</Check>
        <WhenField store={store} field="stopTime" type="time" label={t('Stop time')} value={s.stopTime} disabled={s.stopTime === null}
          onValue={(stopTime) => schedule((old) => ({ ...old, stopTime }))} />
      </Row>
      {problem ? <p className="sched-problem" role="alert">{problem}</p> : null}
      <Row label={t('Simultaneous')} hint={t('downloads at a time')}>
        <Stepper label={t('simultaneous downloads')} min={1} max={16} value={copy.maxConcurrent}
          onChange={(maxConcurrent) => edit((q) => ({ ...q, maxConcurrent }))} />
      </Row>
      <Row label={t('Speed limit')} hint={t('for the whole queue')}>
        <SpeedField label={t('Queue speed limit')} value={copy.speedLimit}
          onCommit={(speedLimit) => edit((q) => ({ ...q, speedLimit }))} />
      </Row>
      <Row label={t('Options')}>
        <span className="sched-checks">
          <Check checked={s.retryFailed} onChange={(retryFailed) => schedule((old) => ({ ...old, retryFailed }))}>
            {t('Retry failed downloads')}
          </Check>
          <Check checked={s.wake} onChange={(wake) => schedule((old) => ({ ...old, wake }))}>{t('Wake the computer to start')}</Check>
        </span>
        {wakeAllowed ? null : (
          <p className="sched-note">
            {t('Waking this computer needs a permission Vandu does not have (the CAP_WAKE_ALARM capability). The queue still starts at its time while the computer is awake.')}
          </p>
        )}
      </Row>
      <Row label={t('When finished')}>
        <span className="sched-finish" role="group" aria-label={t('When finished')}>
          {FINISH_ACTIONS.map((action) => (
            <button key={action.type} type="button" aria-pressed={s.onComplete.type === action.type}
              className={`sched-finish__action${s.onComplete.type === action.type ? ' is-on' : ''}`}
              onClick={() => schedule((old) => withFinish(old, action.type))}>
              <Icon name={action.icon} size={16} />
              <span>{t(action.label)}</span>
            </button>
          ))}
        </span>
        {s.onComplete.type === 'command' ? (
          <input className="input input--mono sched-command" aria-label={t('Command to run')} spellCheck={false}
            placeholder={t('e.g. {command}', { command: EXAMPLE_COMMAND })} value={s.onComplete.value}
            onChange={(e) => {
              const value = e.target.value;
              schedule((old) => withCommand(old, value));
            }} />
        ) : null}
      </Row>
    </div>
  );
}
