// The few line icons of the main window's toolbar and rows, until the pages' icon set arrives.
// An unknown name draws a dot.

const PATHS: Record<string, string> = {
  plus: 'M12 5v14M5 12h14',
  play: 'M8 5.5v13l10-6.5z',
  pause: 'M8 5v14M16 5v14',
  stop: 'M6.5 6.5h11v11h-11z',
  trash: 'M4 7h16M9 7V4.5h6V7M6.5 7l1 13h9l1-13M10 11v6M14 11v6',
  broom: 'M4 20l7-7M13.5 4.5l6 6-7.5 7.5-6-6zM3 21h6',
  'queue-start': 'M4 6h9M4 12h6M4 18h9M15 10v8l6-4z',
  'queue-stop': 'M4 6h9M4 12h6M4 18h9M15 11h6v6h-6z',
  clock: 'M12 3a9 9 0 1 0 0 18a9 9 0 1 0 0-18zM12 7v5l3 2',
  list: 'M8 6h12M8 12h12M8 18h12M4 6h.01M4 12h.01M4 18h.01',
  gauge: 'M4 17a8 8 0 1 1 16 0M12 17l4-6',
  window: 'M3.5 5.5h17v13h-17zM13 12.5h5v4h-5z',
  power: 'M12 3v8M7 6.5a7 7 0 1 0 10 0',
  settings: 'M12 9a3 3 0 1 0 0 6a3 3 0 1 0 0-6zM12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1',
  open: 'M14 4h6v6M20 4l-9 9M18 14v6H4V6h6',
  folder: 'M3.5 6.5h6l2 2h9v10h-17z',
  link: 'M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1',
  more: 'M5 12h.01M12 12h.01M19 12h.01',
  search: 'M11 4a7 7 0 1 0 0 14a7 7 0 1 0 0-14zM16 16l4.5 4.5',
};

export function Icon({ name, size = 16 }: { name: string; size?: number }) {
  const d = PATHS[name] ?? 'M12 11.5v1';
  return (
    <svg className="icon" width={size} height={size} viewBox="0 0 24 24" aria-hidden="true" fill="none" stroke="currentColor"
      strokeWidth={name === 'more' ? 3 : 1.8} strokeLinecap="round" strokeLinejoin="round">
      <path d={d} />
    </svg>
  );
}
