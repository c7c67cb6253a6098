// Times left, durations, dates and time ranges as text.
import { formatLocale } from '../languages';
import { t } from '../translate';
import { NO_VALUE } from './size';

const pad2 = (n: number) => String(n).padStart(2, '0');

/** Time left: "45s", "12m 05s", "3h 07m", "2d 5h"; "—" without a finite value. */
export function formatEta(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds)) return NO_VALUE;
  const s = Math.max(0, Math.round(seconds));
  if (s < 60) return `${s}s`;
  if (s < 3600) return `${Math.floor(s / 60)}m ${pad2(s % 60)}s`;
  if (s < 86400) return `${Math.floor(s / 3600)}h ${pad2(Math.floor((s % 3600) / 60))}m`;
  return `${Math.floor(s / 86400)}d ${Math.floor((s % 86400) / 3600)}h`;
}

/** A length of time: "1:02:03" with hours, else "2:03"; empty without a value. */
export function formatDuration(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds)) return '';
  const s = Math.max(0, Math.round(seconds));
  const hours = Math.floor(s / 3600);
  const minutes = Math.floor((s % 3600) / 60);
  if (hours > 0) return `${hours}:${pad2(minutes)}:${pad2(s % 60)}`;
  return `${minutes}:${pad2(s % 60)}`;
}

const sameDate = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

// Made once per locale and form: building a formatter costs far more than formatting with it.
const formatters = new Map<string, Intl.DateTimeFormat>();
function formatter(locale: string, form: 'time' | 'day' | 'year'): Intl.DateTimeFormat {
  const key = `${locale}|${form}`;
  let made = formatters.get(key);
  if (!made) {
    const options: Intl.DateTimeFormatOptions = form === 'time' ? { hour: '2-digit', minute: '2-digit' }
      : form === 'day' ? { day: 'numeric', month: 'short' } : { day: 'numeric', month: 'short', year: 'numeric' };
    made = new Intl.DateTimeFormat(locale, options);
    formatters.set(key, made);
  }
  return made;
}

/**
 * Makes the date formatters of `locale` ahead of their first use: the first formatter a page makes
 * loads the locale's date data, which costs tens of milliseconds. Windows call it while they wait
 * for their data.
 */
export function warmDateFormats(locale: string = formatLocale()): void {
  for (const form of ['time', 'day', 'year'] as const) formatter(locale, form);
}

/**
 * A moment (Unix ms) as seen at `now` (Unix ms): "Today 09:05", "Yesterday 23:10", else day and
 * short month, with the year only when it is not the current one; "—" for none or 0.
 */
export function formatDate(ms: number | null | undefined, now: number, locale: string = formatLocale()): string {
  if (!ms || !Number.isFinite(ms)) return NO_VALUE;
  const date = new Date(ms);
  const today = new Date(now);
  const time = () => formatter(locale, 'time').format(date);
  if (sameDate(date, today)) return t('Today {time}', { time: time() });
  if (sameDate(date, new Date(now - 86_400_000))) return t('Yesterday {time}', { time: time() });
  return formatter(locale, date.getFullYear() !== today.getFullYear() ? 'year' : 'day').format(date);
}

/** A part of a video: "1:05–2:30". */
export function sectionText(start: number, end: number): string {
  return `${formatDuration(start)}–${formatDuration(end)}`;
}
