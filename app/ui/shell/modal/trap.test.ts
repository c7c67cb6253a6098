import { expect, test } from 'vitest';
import { trapStep } from './ModalDialog';

const controls = ['a', 'b', 'c'].map((id) => Object.assign(document.createElement('button'), { id }));
const [a, b, c] = controls as unknown as [HTMLElement, HTMLElement, HTMLElement];

test.each([
  ['Tab moves on', b, false, c],
  ['Tab from the last wraps to the first', c, false, a],
  ['Shift+Tab from the first wraps to the last', a, true, c],
  ['Shift+Tab moves back', c, true, b],
  ['Tab from outside goes to the first', document.body, false, a],
  ['Shift+Tab from outside goes to the last', null, true, c],
])('%s', (_name, active, back, next) => {
  expect(trapStep(controls, active, back)).toBe(next);
});

test('no control: nothing to focus', () => {
  expect(trapStep([], null, false)).toBeNull();
});
