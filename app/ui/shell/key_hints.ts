// Key hints and a few labels as the system writes them: on macOS the modifiers become their
// symbols (Control, Option, Shift, Command, in that order, first), Del and Delete become
// Command+Backspace, F2 becomes Command+I and Enter becomes Return.

export const onMac: boolean = typeof navigator !== 'undefined' && /Mac/i.test(navigator.platform || navigator.userAgent);

const MODIFIERS: ReadonlyArray<[RegExp, string]> = [
  [/^(ctrl|control)$/i, '⌃'],
  [/^(alt|option|opt)$/i, '⌥'],
  [/^shift$/i, '⇧'],
  [/^(cmd|command|meta|super)$/i, '⌘'],
];
const ORDER = ['⌃', '⌥', '⇧', '⌘'];

// Ctrl stands for Command on macOS (the shortcuts take either).
export function macKeyHint(hint: string): string {
  const parts = hint.split('+').map((p) => p.trim()).filter((p) => p !== '');
  const mods = new Set<string>();
  let keys: string[] = [];
  for (const part of parts) {
    const mod = MODIFIERS.find(([re]) => re.test(part));
    if (mod) mods.add(mod[1] === '⌃' ? '⌘' : mod[1]);
    else keys.push(part);
  }
  keys = keys.map((key) => {
    if (/^(del|delete)$/i.test(key)) {
      mods.add('⌘');
      return '⌫';
    }
    if (/^f2$/i.test(key)) {
      mods.add('⌘');
      return 'I';
    }
    if (/^enter$/i.test(key)) return 'Return';
    return key;
  });
  return ORDER.filter((m) => mods.has(m)).join('') + keys.join('');
}

const MAC_LABELS: Readonly<Record<string, string>> = {
  'Show in folder': 'Show in Finder',
  'Open folder': 'Open in Finder',
  'Properties…': 'Get Info',
  Properties: 'Info',
};

export const keyHint = (hint: string, mac = onMac): string => (mac ? macKeyHint(hint) : hint);
export const systemLabel = (label: string, mac = onMac): string => (mac ? (MAC_LABELS[label] ?? label) : label);
