import { describe, expect, test } from 'vitest';
import { extractLinks, isDownloadLink, isTorrentLink } from './links';

describe('link recognition', () => {
  test.each([
    { text: 'https://example.com/a.zip', download: true, torrent: false },
    { text: '  HTTP://EXAMPLE.COM  ', download: true, torrent: false },
    { text: 'ftps://host/file', download: true, torrent: false },
    { text: 'https://', download: false, torrent: false },
    { text: 'https://exa mple.com', download: false, torrent: false },
    { text: 'file:///etc/passwd', download: false, torrent: false },
    { text: 'javascript://x', download: false, torrent: false },
    { text: 'magnet:?xt=urn:btih:abc', download: true, torrent: true },
    { text: 'MAGNET:?xt=urn:btih:abc', download: true, torrent: true },
    { text: 'magnet:xt', download: false, torrent: false },
    { text: 'https://example.com/ubuntu.TORRENT?x=1', download: true, torrent: true },
    { text: '/home/me/a.torrent', download: true, torrent: true },
    { text: 'https://example.com/a.torrent.zip', download: true, torrent: false },
  ])('$text: download $download, torrent $torrent', ({ text, download, torrent }) => {
    expect(isDownloadLink(text)).toBe(download);
    expect(isTorrentLink(text)).toBe(torrent);
  });
});

describe('extractLinks', () => {
  test.each([
    {
      why: 'a comment line, a repeated address and a magnet link',
      text: '#https://commented.example/x\nhttps://a.example/1.zip\n\thttps://a.example/1.zip magnet:?xt=urn:btih:abc',
      expected: ['https://a.example/1.zip', 'magnet:?xt=urn:btih:abc'],
    },
    { why: 'text around links', text: 'see https://b.example/2 and ftp://c.example/3, thanks', expected: ['https://b.example/2', 'ftp://c.example/3,'] },
    { why: 'first appearance keeps its place', text: 'ftp://z/1 http://y/2 ftp://z/1', expected: ['ftp://z/1', 'http://y/2'] },
    { why: 'nothing', text: '  \n ', expected: [] },
  ])('$why', ({ text, expected }) => {
    expect(extractLinks(text)).toEqual(expected);
  });
});
