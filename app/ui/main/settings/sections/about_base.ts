// The installation folder behind the extension folder: the path without its last `/extension`
// element (and a slash after it). Backslashes count as slashes. Null when the path ends in no
// such element.
export function installationBase(extensionDir: string | null): string | null {
  if (!extensionDir) return null;
  const path = extensionDir.replace(/\\/g, '/').replace(/\/$/, '');
  if (!path.endsWith('/extension')) return null;
  const base = path.slice(0, -'/extension'.length);
  return base === '' ? '/' : base;
}
