import { describe, expect, test } from 'vitest';
import { hexEncode } from '../../shell/route';
import { isAcceptable, nextStep } from './address';

const closed = { open: false, username: 'u', password: 'p' };

describe('where a typed address goes', () => {
  test.each([
    ['owner/model-name', { command: 'open_window', kind: 'model', id: hexEncode('owner/model-name') }],
    ['datasets/owner/name', { command: 'open_window', kind: 'model', id: hexEncode('datasets/owner/name') }],
    ['  magnet:?xt=urn:btih:abc  ', { command: 'open_window', kind: 'torrent', id: hexEncode('magnet:?xt=urn:btih:abc') }],
    ['https://h.example/a.torrent?x=1', { command: 'open_window', kind: 'torrent', id: hexEncode('https://h.example/a.torrent?x=1') }],
    ['ftp://h/a b', { command: 'add_url', args: { url: 'ftp://h/a b' } }],
    [' https://h.example/f.zip ', { command: 'add_url', args: { url: 'https://h.example/f.zip' } }],
    ['-owner/x', null],
    ['a/b/c', null],
    ['plain words', null],
    ['', null],
  ])('%j', (text, step) => {
    expect(nextStep(text, closed)).toEqual(step);
    expect(isAcceptable(text)).toBe(step !== null);
  });

  test('an open credentials row sends both fields, empty ones as empty texts', () => {
    expect(nextStep('https://h/f', { open: true, username: '', password: '' })).toEqual({
      command: 'add_url', args: { url: 'https://h/f', username: '', password: '' },
    });
  });
});
