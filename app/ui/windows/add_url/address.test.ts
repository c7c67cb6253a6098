import { describe, expect, test } from 'vitest';
import { hexEncode } from '../../shell/route';
import { addressReason, isAcceptable, nextStep } from './address';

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
    ['http://exa_mple..com:99999/x', null],
    ['example.com/file.iso', null],
    ['https://:8080/f', null],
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

describe('why an address cannot go on', () => {
  test.each([
    ['http://exa_mple..com:99999/x', 'The port must be a number from 0 to 65535.'],
    ['http://h.example:8o/x', 'The port must be a number from 0 to 65535.'],
    ['example.com/file.iso', 'The address must start with http://, https://, ftp:// or magnet:'],
    ['file:///etc/passwd', 'The address must start with http://, https://, ftp:// or magnet:'],
    ['https://:8080/f', 'The address has no server name.'],
    ['https://user@/f', 'The address has no server name.'],
    ['https://exa mple.com/f', 'This is not a valid address.'],
    ['https://[::1/f', 'This is not a valid address.'],
    ['https://h.example:65535/f', null],
    ['http://[::1]:8080/f', null],
    ['https://u:p@h.example/f', null],
    ['owner/model-name', null],
    ['magnet:?xt=urn:btih:abc', null],
    ['ftp://h/a b', null],
    ['', null],
  ])('%j', (text, reason) => {
    expect(addressReason(text)).toBe(reason);
  });
});
