// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, expect, test } from 'vitest';
import { Stepper } from '.';

afterEach(cleanup);

function Stored({ initial }: { initial: number }) {
  const [value, setValue] = useState(initial);
  return <Stepper label="connections" min={1} max={3} value={value} onChange={setValue} />;
}

const down = () => screen.getByRole('button', { name: 'Decrease connections' }) as HTMLButtonElement;
const up = () => screen.getByRole('button', { name: 'Increase connections' }) as HTMLButtonElement;
const shown = () => screen.getByRole('group', { name: 'connections' }).querySelector('output')?.textContent;

test('each click moves by 1; a button is disabled at its bound', () => {
  render(<Stored initial={2} />);
  fireEvent.click(up());
  expect([shown(), up().disabled, down().disabled]).toEqual(['3', true, false]);
  fireEvent.click(down());
  fireEvent.click(down());
  expect([shown(), up().disabled, down().disabled]).toEqual(['1', false, true]);
});

test('a value outside the bounds is brought back by the next click', () => {
  render(<Stored initial={9} />);
  expect(up().disabled).toBe(true);
  fireEvent.click(down());
  expect(shown()).toBe('3');
});
