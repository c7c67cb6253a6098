import { describe, expect, test } from 'vitest';
import { installationBase } from './about_base';
import { exportName, utcDate } from './backup';

describe('export names', () => {
  test('the date is the UTC day, also just after local midnight east of UTC', () => {
    // 00:30 on 5 March in UTC+2 is still 4 March in UTC.
    const ms = Date.UTC(2026, 2, 4, 22, 30);
    expect(utcDate(ms)).toBe('2026-03-04');
    expect(exportName('list', ms)).toBe('nuvex-downloads-2026-03-04.json');
    expect(exportName('settings', Date.UTC(2026, 11, 31, 23, 59))).toBe('nuvex-settings-2026-12-31.json');
    expect(exportName('diagnostics', Date.UTC(2027, 0, 1, 0, 0))).toBe('nuvex-diagnostics-2027-01-01.zip');
  });
});

describe('the installation folder behind the extension folder', () => {
  test.each([
    ['/opt/vandu/extension', '/opt/vandu'],
    ['/opt/vandu/extension/', '/opt/vandu'],
    ['/extension', '/'],
    ['C:\\Program Files\\Vandu\\extension', 'C:/Program Files/Vandu'],
    ['/opt/vandu/extensions', null],
    ['/opt/vandu/my-extension', null],
    ['', null],
    [null, null],
  ])('%s gives %s', (dir, base) => {
    expect(installationBase(dir)).toBe(base);
  });
});
