import { describe, expect, test } from 'vitest';
import type { HfContext, HfRepo } from '../../shell/records/generated';
import {
  canDownload, errorKey, isRepositoryLike, lmStudioFolder, positionsOf, showTokenCard, suggestedFolders, tokenNeeded,
  versionSelection,
} from './model_rules';

const repo = (over: Partial<HfRepo> = {}): HfRepo => ({
  kind: 'model', id: 'acme/tiny', sha: 's', revision: 'main', gated: false, private: false, downloads: null, likes: null,
  pipelineTag: null, library: null, gguf: true, path: null, pageUrl: 'http://h/acme/tiny', folder: '/m/acme/tiny',
  files: [
    { path: 'README.md', size: 1, sha256: null },
    { path: 'm.Q4_K_M.gguf', size: 10, sha256: null },
    { path: 'm.Q8_0.gguf', size: 20, sha256: null },
    { path: 'proj/mmproj.gguf', size: 5, sha256: null },
  ],
  suggestion: {
    variants: [{ label: 'Q4_K_M', files: ['m.Q4_K_M.gguf'], size: 10 }, { label: 'Q8_0', files: ['m.Q8_0.gguf'], size: 20 }],
    variant: 'Q4_K_M', extras: ['proj/mmproj.gguf'], files: ['m.Q4_K_M.gguf', 'proj/mmproj.gguf'],
  },
  ...over,
});
const context = (token: HfContext['token']): HfContext => ({ endpoint: 'http://h', token, folder: '/m', lmStudio: null });

test.each([
  ['Qwen/Qwen3-8B', true], ['  datasets/org/set ', true], ['HTTPS://huggingface.co/x', true], ['http://x', true],
  ['llama 3', false], ['a/b/c', false], ['datasets/a/b/c', false], ['a/b c', false], ['ftp://x/y', false], ['', false],
])('repository-like %s: %s', (text, like) => {
  expect(isRepositoryLike(text)).toBe(like);
});

test('every code has its sentence and anything else reads as the server’s fault', () => {
  expect(errorKey('hf:network')).toContain('Couldn’t reach Hugging Face');
  expect(errorKey('hf:server')).toBe(errorKey('something else'));
});

describe('the gated repository without a token', () => {
  const gated = repo({ gated: true });
  test('needs a token only once the context says there is none', () => {
    expect(tokenNeeded(gated, null)).toBe(false);
    expect(tokenNeeded(gated, context(null))).toBe(true);
    expect(tokenNeeded(gated, context('settings'))).toBe(false);
  });
  test('shows the card and allows no download', () => {
    expect(showTokenCard('', gated, context(null))).toBe(true);
    expect(showTokenCard('hf:badToken', null, null)).toBe(true);
    expect(canDownload({ repo: gated, selection: new Set([1]), adding: false, folder: '/m', context: context(null) })).toBe(false);
  });
});

test('a blank folder, an empty selection or a running add allow no download', () => {
  const base = { repo: repo(), selection: new Set([1]), adding: false, folder: '/m', context: context(null) };
  expect(canDownload(base)).toBe(true);
  expect(canDownload({ ...base, folder: '  ' })).toBe(false);
  expect(canDownload({ ...base, selection: new Set() })).toBe(false);
  expect(canDownload({ ...base, adding: true })).toBe(false);
});

test('a version selects its files and the extras, never a present file', () => {
  expect(versionSelection(repo(), 'Q8_0', new Set())).toEqual(new Set([2, 3]));
  expect(versionSelection(repo(), 'Q8_0', new Set(['proj/mmproj.gguf']))).toEqual(new Set([2]));
  expect(versionSelection(repo(), 'nope', new Set())).toBeNull();
  expect(positionsOf(repo(), ['m.Q4_K_M.gguf', 'gone.bin'], new Set())).toEqual(new Set([1]));
  expect(suggestedFolders(repo())).toEqual(new Set(['proj']));
});

test.each([
  ['C:\\Users\\me\\.lmstudio\\models', 'org/model', 'C:\\Users\\me\\.lmstudio\\models\\org\\model'],
  ['/home/me/.lmstudio/models/', 'org/model', '/home/me/.lmstudio/models/org/model'],
])('LM Studio folder %s + %s', (folder, id, expected) => {
  expect(lmStudioFolder(folder, id)).toBe(expected);
});
