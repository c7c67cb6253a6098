// The Add URL window's behaviour around its commands: the clipboard's link, the credentials row,
// a second Enter while busy, and the error under the field.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

const commands = vi.hoisted(() => ({ addUrl: vi.fn(), openWindow: vi.fn() }));
const clipboard = vi.hoisted(() => ({ clipboardRead: vi.fn() }));
vi.mock('../../shell/bridge/commands', () => commands);
vi.mock('../../shell/clipboard', () => clipboard);

const { AddUrlView } = await import('./AddUrlView');

// A promise and the function that settles it.
function later<T>() {
  let settle!: (value: T) => void;
  let fail!: (error: unknown) => void;
  const promise = new Promise<T>((resolve, reject) => ((settle = resolve), (fail = reject)));
  return { promise, settle, fail };
}

const field = () => screen.getByLabelText<HTMLInputElement>('Download address');
const onDone = vi.fn();

async function open(clipboardText: string | Promise<string> = '') {
  clipboard.clipboardRead.mockReturnValue(Promise.resolve(clipboardText));
  render(<AddUrlView onDone={onDone} onCancel={() => {}} />);
  await act(async () => {});
}

beforeEach(() => {
  commands.addUrl.mockReset().mockResolvedValue({});
  commands.openWindow.mockReset().mockResolvedValue(null);
  onDone.mockReset();
});
afterEach(cleanup);

describe('the clipboard', () => {
  test.each([
    ['a link fills the empty field, trimmed', '  https://h.example/f.zip \n', 'https://h.example/f.zip'],
    ['plain words leave it empty', 'some words', ''],
  ])('%s', async (_name, text, shown) => {
    await open(text);
    expect(field().value).toBe(shown);
  });

  test('text typed before the clipboard answered is kept', async () => {
    const answer = later<string>();
    clipboard.clipboardRead.mockReturnValue(answer.promise);
    render(<AddUrlView onDone={onDone} onCancel={() => {}} />);
    fireEvent.change(field(), { target: { value: 'https://typed.example/a' } });
    await act(async () => answer.settle('https://clip.example/b'));
    expect(field().value).toBe('https://typed.example/a');
  });
});

describe('continuing', () => {
  test('the credentials go along only while their row is open, empty ones as empty texts', async () => {
    await open('https://h.example/f');
    fireEvent.click(screen.getByRole('button', { name: 'Use a user name and password' }));
    await act(async () => fireEvent.keyDown(field(), { key: 'Enter' }));
    expect(commands.addUrl).toHaveBeenLastCalledWith({ url: 'https://h.example/f', username: '', password: '' });
    fireEvent.change(screen.getByLabelText('User name'), { target: { value: 'me' } });
    fireEvent.click(screen.getByRole('button', { name: 'Use a user name and password' }));
    await act(async () => fireEvent.keyDown(field(), { key: 'Enter' }));
    expect(commands.addUrl).toHaveBeenLastCalledWith({ url: 'https://h.example/f' });
    expect(onDone).toHaveBeenCalledTimes(2);
  });

  test('a second Enter while busy does nothing', async () => {
    const answer = later<unknown>();
    commands.addUrl.mockReturnValue(answer.promise);
    await open('https://h.example/f');
    fireEvent.keyDown(field(), { key: 'Enter' });
    fireEvent.keyDown(field(), { key: 'Enter' });
    expect(screen.getByRole('button', { name: 'Checking…' })).toHaveProperty('disabled', true);
    await act(async () => answer.settle({}));
    expect(commands.addUrl).toHaveBeenCalledTimes(1);
  });

  test('a failure shows under the field and the next edit clears it; the window stays', async () => {
    commands.addUrl.mockRejectedValue('The address must start with http://, https://, ftp:// or magnet:');
    await open();
    fireEvent.change(field(), { target: { value: 'ftp://h/a b' } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Continue' })));
    expect(screen.getByRole('alert').textContent).toBe('The address must start with http://, https://, ftp:// or magnet:');
    expect(field().getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByRole('button', { name: 'Continue' })).toHaveProperty('disabled', false);
    expect(onDone).not.toHaveBeenCalled();
    fireEvent.change(field(), { target: { value: 'ftp://h/a bc' } });
    expect(screen.queryByRole('alert')).toBeNull();
  });

  test('a repository name opens the model window with its hex form', async () => {
    await open();
    fireEvent.change(field(), { target: { value: ' owner/model-name ' } });
    await act(async () => fireEvent.keyDown(field(), { key: 'Enter' }));
    expect(commands.openWindow).toHaveBeenCalledWith('model', '6f776e65722f6d6f64656c2d6e616d65');
    expect(commands.addUrl).not.toHaveBeenCalled();
  });

  test.each([
    ['an invalid port', 'http://exa_mple..com:99999/x', 'The port must be a number from 0 to 65535.'],
    ['no scheme', 'example.com/file.iso', 'The address must start with http://, https://, ftp:// or magnet:'],
  ])('an address with %s keeps Continue disabled, says why, and Enter shows it as the error', async (_why, text, reason) => {
    await open();
    fireEvent.change(field(), { target: { value: text } });
    expect(screen.getByRole('button', { name: 'Continue' })).toHaveProperty('disabled', true);
    expect(screen.getByText(reason)).toBeTruthy();
    await act(async () => fireEvent.keyDown(field(), { key: 'Enter' }));
    expect(screen.getByRole('alert').textContent).toBe(reason);
    expect(field().getAttribute('aria-invalid')).toBe('true');
    expect(commands.addUrl).not.toHaveBeenCalled();
  });
});
