// The part editor's From and to fields: what a typed time commits on Enter or on leaving the
// field, text they do not take, and Escape; and a chapter chip.
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { TimeRange } from '../../texts';
import { PartEditor } from './PartEditor';

afterEach(cleanup);

const chapters = [{ start: 0, end: 30.4, title: 'Intro' }, { start: 30.4, end: 100, title: '<Untitled Chapter 2>' }];

function open(part: TimeRange = { start: 20, end: 40 }) {
  const onChange = vi.fn<(part: TimeRange) => void>();
  const view = render(<PartEditor part={part} total={100} chapters={chapters} size={null} onChange={onChange} />);
  const from = screen.getByRole<HTMLInputElement>('textbox', { name: 'Start of the part' });
  const to = screen.getByRole<HTMLInputElement>('textbox', { name: 'End of the part' });
  return { onChange, from, to, view };
}

describe('the From and to fields', () => {
  test.each([
    { field: 'from', text: '0:25', how: 'Enter', sent: { start: 25, end: 40 } },
    { field: 'from', text: '50', how: 'blur', sent: { start: 50, end: 70 } },
    { field: 'from', text: '0:00:05.6', how: 'Enter', sent: { start: 6, end: 40 } },
    { field: 'to', text: '1:30', how: 'blur', sent: { start: 20, end: 90 } },
    { field: 'to', text: '10', how: 'Enter', sent: { start: 0, end: 10 } },
    { field: 'to', text: '5:00', how: 'Enter', sent: { start: 20, end: 100 } },
  ] as const)('$field "$text" on $how commits $sent', ({ field, text, how, sent }) => {
    const fields = open();
    const input = fields[field];
    fireEvent.change(input, { target: { value: text } });
    if (how === 'Enter') fireEvent.keyDown(input, { key: 'Enter' });
    else fireEvent.blur(input);
    expect(fields.onChange.mock.calls).toEqual([[sent]]);
    expect(input.getAttribute('aria-invalid')).toBeNull();
  });

  test.each(['1:60', '2:', 'abc', '-3', '1:2:3:4', ''])('"%s" marks the field and commits nothing; Escape restores it', (text) => {
    const { from, onChange } = open();
    fireEvent.change(from, { target: { value: text } });
    fireEvent.keyDown(from, { key: 'Enter' });
    expect(onChange).not.toHaveBeenCalled();
    expect(from.getAttribute('aria-invalid')).toBe('true');
    expect(from.value).toBe(text);
    const escape = fireEvent.keyDown(from, { key: 'Escape' });
    expect(escape).toBe(false); // taken by the field, so the window stays open
    expect(from.value).toBe('0:20');
    expect(from.getAttribute('aria-invalid')).toBeNull();
  });

  test('Escape while not editing is left to the window; the fields follow the part', () => {
    const { from, to, view, onChange } = open();
    expect(fireEvent.keyDown(from, { key: 'Escape' })).toBe(true);
    view.rerender(<PartEditor part={{ start: 65, end: 3700 }} total={4000} chapters={[]} size={null} onChange={onChange} />);
    expect([from.value, to.value]).toEqual(['1:05', '1:01:40']);
  });
});

describe('chapter chips', () => {
  test('a chip selects its chapter and shows as pressed when it is the part', () => {
    const { onChange } = open({ start: 0, end: 30 });
    const chips = screen.getByRole('group', { name: 'Chapters' }).querySelectorAll('button');
    expect([...chips].map((c) => [c.textContent, c.getAttribute('aria-pressed')])).toEqual([['0:00Intro', 'true'], ['0:30Chapter 2', 'false']]);
    expect(chips[1]!.getAttribute('data-tip')).toBe('Chapter 2 · \u20660:30–1:40\u2069');
    fireEvent.click(chips[1]!);
    expect(onChange.mock.calls).toEqual([[{ start: 30, end: 100 }]]);
  });
});
