import { expect, test } from 'vitest';
import { savedPath } from './saved_path';

test.each([
  ['/home/user/Downloads', 'a.iso', '/home/user/Downloads/a.iso'],
  ['/home/user/Downloads/', 'a.iso', '/home/user/Downloads/a.iso'],
  ['C:\\Users\\me\\Downloads', 'a.iso', 'C:\\Users\\me\\Downloads\\a.iso'],
  ['C:\\', 'a.iso', 'C:\\a.iso'],
  ['', 'a.iso', 'a.iso'],
])('%s and %s give %s', (dir, name, path) => {
  expect(savedPath(dir, name)).toBe(path);
});
