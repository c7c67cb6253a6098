// The live speed card at the foot of the main window's sidebar.
import { useEffect, useRef, useState } from 'react';
import { formatSpeed } from '../../texts/format/size';
import { usePageShown } from '../page_activity';
import { t, tRich } from '../../texts/translate';
import { BARS_DRAWN, CHART_SAMPLE_MS, chartBars, sameBars, SampleRing, type Bar } from './activity_chart';
import { useSpeed, useSpeedContext } from './speed_hooks';
import { SpeedSplit } from './SpeedSplit';
import { speedParts } from './speed_text';

/** The bars, fed from the smoothed total every second while the page is shown (the ring goes on
 *  from where it was when the page is shown again); a state change only when a bar changes. */
function useActivityBars(): Bar[] {
  const { sampler } = useSpeedContext();
  const shown = usePageShown();
  const ring = useRef<SampleRing | null>(null);
  const [bars, setBars] = useState<Bar[]>(() => chartBars(new Array<number>(BARS_DRAWN).fill(0)));
  // compared here rather than in the state update, which may render once before it bails out
  const drawn = useRef(bars);
  useEffect(() => {
    if (!shown) return undefined;
    ring.current ??= new SampleRing();
    const samples = ring.current;
    const timer = setInterval(() => {
      samples.push(sampler.store.getState().combined ?? 0);
      const next = chartBars(samples.newest(BARS_DRAWN));
      if (sameBars(drawn.current, next)) return;
      drawn.current = next;
      setBars(next);
    }, CHART_SAMPLE_MS);
    return () => clearInterval(timer);
  }, [sampler, shown]);
  return bars;
}

export function NetworkActivityCard() {
  const combined = useSpeed((s) => s.combined ?? 0);
  const peak = useSpeed((s) => s.peak);
  const active = useSpeed((s) => s.active);
  const bars = useActivityBars();
  const { figure, unit } = speedParts(combined);
  return (
    <section className="network-activity" aria-label={t('Network activity')}>
      <header className="network-activity__header">
        <h3 className="network-activity__title">{t('Network activity')}</h3>
        {active > 0 && <span className="network-activity__badge">{t('{count} active', { count: active })}</span>}
      </header>
      <p className="network-activity__speed">
        <span className="network-activity__figure">{figure}</span>{' '}
        <span className="network-activity__unit">{unit}</span>
      </p>
      <SpeedSplit />
      <div className="network-activity__chart" aria-hidden="true">
        {bars.map((bar, i) => (
          <span key={i} className="network-activity__bar" style={{ height: `${bar.height}%`, opacity: bar.opacity }} />
        ))}
      </div>
      <p className="network-activity__peak">{tRich('Peak {speed}', { speed: <strong>{formatSpeed(peak)}</strong> })}</p>
    </section>
  );
}
