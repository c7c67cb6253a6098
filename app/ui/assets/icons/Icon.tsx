// An icon of the pages' set by name; an unknown name draws a neutral glyph.

import { ICON_PATHS, UNKNOWN_ICON } from './paths';

export const iconPath = (name: string): string =>
  Object.prototype.hasOwnProperty.call(ICON_PATHS, name) ? ICON_PATHS[name]! : UNKNOWN_ICON;

export function Icon({ name, size = 16, className }: { name: string; size?: number; className?: string }) {
  return (
    <svg className={className ? `icon ${className}` : 'icon'} data-icon={name} width={size} height={size} viewBox="0 0 24 24"
      aria-hidden="true" fill="none" stroke="currentColor" strokeWidth={name === 'more' ? 3 : 1.8} strokeLinecap="round"
      strokeLinejoin="round">
      <path d={iconPath(name)} />
    </svg>
  );
}
