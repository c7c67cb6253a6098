// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { uiStore } from '../stores/ui_store';
import { ListField, NumberField, Segmented, Select, SpeedField, Switch, TextField } from '.';

afterEach(() => {
  cleanup();
  uiStore.setState({ menu: null });
});

// A field whose stored value follows its commits, as a successful save does.
function Stored<V>({ initial, field }: { initial: V; field: (value: V, commit: (next: V) => void) => React.ReactNode }) {
  const [value, setValue] = useState(initial);
  return <>{field(value, setValue)}</>;
}

const input = () => screen.getByRole('textbox') as HTMLInputElement;
const type = (text: string) => fireEvent.change(input(), { target: { value: text } });

describe('NumberField', () => {
  test.each([
    { typed: '12a3', shown: '123' },
    { typed: '-4', shown: '4' },
    { typed: '1.5', shown: '15' },
  ])('typing $typed leaves $shown', ({ typed, shown }) => {
    render(<NumberField value={5} onCommit={() => {}} />);
    type(typed);
    expect(input().value).toBe(shown);
  });

  test.each([
    { name: 'empty stores the minimum', stored: 8, min: 1, max: 64, typed: '', sent: [1], shown: '1' },
    { name: 'empty at the minimum sends nothing', stored: 1, min: 1, max: 64, typed: '', sent: [], shown: '1' },
    { name: 'above the maximum is clamped', stored: 8, min: 1, max: 64, typed: '900', sent: [64], shown: '64' },
    { name: 'the same number sends nothing', stored: 8, min: 1, max: 64, typed: '008', sent: [], shown: '8' },
  ])('blur: $name', ({ stored, min, max, typed, sent, shown }) => {
    const commit = vi.fn();
    render(<NumberField value={stored} min={min} max={max} onCommit={commit} />);
    type(typed);
    fireEvent.blur(input());
    expect(commit.mock.calls.map((c) => c[0])).toEqual(sent);
    expect(input().value).toBe(shown);
  });

  test.each([
    { key: 'ArrowUp', stored: 64, sent: 64 },
    { key: 'ArrowUp', stored: 10, sent: 11 },
    { key: 'ArrowDown', stored: 1, sent: 1 },
  ])('$key at $stored sends $sent at once', ({ key, stored, sent }) => {
    const commit = vi.fn();
    render(<NumberField value={stored} min={1} max={64} onCommit={commit} />);
    fireEvent.keyDown(input(), { key });
    expect(commit.mock.calls).toEqual([[sent]]);
  });

  test('Enter commits; the suffix follows the input', () => {
    const commit = vi.fn();
    render(<NumberField value={15} suffix="s" onCommit={commit} />);
    type('30');
    fireEvent.keyDown(input(), { key: 'Enter' });
    expect(commit.mock.calls).toEqual([[30]]);
    expect(document.querySelector('.input__suffix')?.textContent).toBe('s');
  });

  test('the text follows a new stored value', () => {
    const { rerender } = render(<NumberField value={5} onCommit={() => {}} />);
    type('77');
    rerender(<NumberField value={9} onCommit={() => {}} />);
    expect(input().value).toBe('9');
  });
});

describe('SpeedField', () => {
  test.each([
    { typed: '1.5 MB/s', stored: 1572864, shown: '1.5 MB/s' },
    { typed: '10k', stored: 10240, shown: '10.0 KB/s' },
    { typed: 'fast', stored: 0, shown: '' },
    { typed: '', stored: 0, shown: '' },
  ])('$typed stores $stored and shows "$shown"', ({ typed, stored, shown }) => {
    const commit = vi.fn();
    render(<Stored initial={5242880} field={(value, set) => <SpeedField value={value} onCommit={(n) => { commit(n); set(n); }} />} />);
    expect(input().value).toBe('5.0 MB/s');
    type(typed);
    fireEvent.blur(input());
    expect(commit.mock.calls).toEqual([[stored]]);
    expect(input().value).toBe(shown);
    expect(input().placeholder).toBe('Unlimited');
  });

  test('the same rate sends nothing', () => {
    const commit = vi.fn();
    render(<SpeedField value={2097152} onCommit={commit} />);
    type('2M');
    fireEvent.keyDown(input(), { key: 'Enter' });
    expect(commit).not.toHaveBeenCalled();
    expect(input().value).toBe('2.0 MB/s');
  });
});

describe('ListField', () => {
  test.each([
    { name: 'empty pieces and line breaks', stored: ['exe'], typed: 'exe, , zip\nmsi', sent: [['exe', 'zip', 'msi']] },
    { name: 'an unchanged list', stored: ['exe', 'zip'], typed: ' exe ,zip ', sent: [] },
    { name: 'a missing list typed empty', stored: null, typed: '', sent: [] },
    { name: 'everything removed', stored: ['a'], typed: ' , ', sent: [[]] },
  ])('$name', ({ stored, typed, sent }) => {
    const commit = vi.fn();
    render(<ListField value={stored} onCommit={commit} />);
    const area = screen.getByRole('textbox') as HTMLTextAreaElement;
    fireEvent.change(area, { target: { value: typed } });
    fireEvent.blur(area);
    expect(commit.mock.calls.map((c) => c[0])).toEqual(sent);
  });

  test('shows the list joined with commas', () => {
    render(<ListField value={['exe', 'zip']} onCommit={() => {}} />);
    expect((screen.getByRole('textbox') as HTMLTextAreaElement).value).toBe('exe, zip');
  });
});

describe('TextField', () => {
  test.each([
    { name: 'blur with a change', typed: 'curl/8', key: null, sent: ['curl/8'] },
    { name: 'blur without a change', typed: 'Agent', key: null, sent: [] },
    { name: 'Enter without a change', typed: 'Agent', key: 'Enter', sent: ['Agent'] },
  ])('$name', ({ typed, key, sent }) => {
    const commit = vi.fn();
    render(<TextField value="Agent" onCommit={commit} />);
    type(typed);
    if (key) fireEvent.keyDown(input(), { key });
    else fireEvent.blur(input());
    expect(commit.mock.calls.map((c) => c[0])).toEqual(sent);
  });

  test('password type', () => {
    render(<TextField value="" password label="Proxy password" onCommit={() => {}} />);
    expect((screen.getByLabelText('Proxy password') as HTMLInputElement).type).toBe('password');
  });
});

describe('Select', () => {
  const options = [{ value: 'ask', label: 'Ask me' }, { value: 'rename', label: 'Rename the new file', hint: 'keeps both' }];

  test.each([
    { value: 'rename', shown: 'Rename the new file' },
    { value: 'zz-unknown', shown: 'zz-unknown' },
  ])('shows $shown for $value', ({ value, shown }) => {
    render(<Select value={value} options={options} onChange={() => {}} />);
    expect(screen.getByRole('button').textContent).toBe(shown);
  });

  test('ArrowDown opens the menu, the current option checked, a hint after an em dash', () => {
    const change = vi.fn();
    render(<Select value="ask" options={options} onChange={change} />);
    fireEvent.keyDown(screen.getByRole('button'), { key: 'ArrowDown' });
    const entries = uiStore.getState().menu?.entries ?? [];
    expect(entries.map((e) => (e.type === 'item' ? [e.label, e.checked] : null))).toEqual([
      ['Ask me', true], ['Rename the new file — keeps both', false],
    ]);
    const second = entries[1];
    if (second?.type === 'item') second.run?.();
    expect(change).toHaveBeenCalledWith('rename');
  });
});

describe('Switch and Segmented', () => {
  test.each([true, false])('a switch at %s asks for the opposite', (checked) => {
    const change = vi.fn();
    render(<Switch checked={checked} label="Start minimized" onChange={change} />);
    const element = screen.getByRole('switch', { name: 'Start minimized' });
    expect(element.getAttribute('aria-checked')).toBe(String(checked));
    fireEvent.click(element);
    expect(change).toHaveBeenCalledWith(!checked);
  });

  test('a disabled switch sends nothing', () => {
    const change = vi.fn();
    render(<Switch checked={false} disabled onChange={change} />);
    fireEvent.click(screen.getByRole('switch'));
    expect(change).not.toHaveBeenCalled();
  });

  test('segmented: the current option is selected, a click picks one', () => {
    const change = vi.fn();
    render(<Segmented value="alt" label="Bypass key" onChange={change}
      options={[{ value: 'alt', label: 'Alt' }, { value: 'ctrl', label: 'Ctrl' }]} />);
    expect(screen.getByRole('tab', { name: 'Alt' }).getAttribute('aria-selected')).toBe('true');
    expect(screen.getByRole('tab', { name: 'Ctrl' }).getAttribute('aria-selected')).toBe('false');
    fireEvent.click(screen.getByRole('tab', { name: 'Ctrl' }));
    expect(change).toHaveBeenCalledWith('ctrl');
  });
});
