// The model window on the mock: the trending list, a repository opened with its recommended
// version chosen and starred, a file on disk leaving the selection, "Download" sending no start
// mode, the gated repository's token card, and the network banner. Screenshots, light and dark,
// go to e2e/screenshots/.

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { HfContext, HfRepo, HfSearchHit } from '../shell/records/generated';
import type { MockSetup } from '../shell/bridge/mock/mock_transport';
import { openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();

const hex = (text: string) => [...new TextEncoder().encode(text)].map((b) => b.toString(16).padStart(2, '0')).join('');
const context: HfContext = { endpoint: 'https://huggingface.co', token: null, folder: '/home/u/Downloads/Models', lmStudio: null };
const hits: HfSearchHit[] = [
  { id: 'acme/tiny-llama-GGUF', downloads: 1234567, likes: 40, pipelineTag: 'text-generation', gguf: true, gated: false },
  { id: 'acme/gated-model', downloads: 980, likes: null, pipelineTag: null, gguf: false, gated: true },
];
const repo: HfRepo = {
  kind: 'model', id: 'acme/tiny-llama-GGUF', sha: 'abc', revision: 'main', gated: false, private: false, downloads: 1234567,
  likes: 40, pipelineTag: 'text-generation', library: 'gguf', gguf: true, path: null, pageUrl: 'https://huggingface.co/acme/tiny-llama-GGUF',
  folder: '/home/u/Downloads/Models/acme/tiny-llama-GGUF',
  files: [
    { path: 'README.md', size: 3000, sha256: null },
    { path: 'tiny-llama.Q2_K.gguf', size: 2_000_000_000, sha256: 'a'.repeat(64) },
    { path: 'tiny-llama.Q4_K_M.gguf', size: 3_000_000_000, sha256: 'b'.repeat(64) },
    { path: 'tiny-llama.Q8_0.gguf', size: 5_000_000_000, sha256: 'c'.repeat(64) },
    { path: 'proj/mmproj-f16.gguf', size: 600_000_000, sha256: 'd'.repeat(64) },
  ],
  suggestion: {
    variants: [
      { label: 'Q2_K', files: ['tiny-llama.Q2_K.gguf'], size: 2_000_000_000 },
      { label: 'Q4_K_M', files: ['tiny-llama.Q4_K_M.gguf'], size: 3_000_000_000 },
      { label: 'Q8_0', files: ['tiny-llama.Q8_0.gguf'], size: 5_000_000_000 },
    ],
    variant: 'Q4_K_M', extras: ['proj/mmproj-f16.gguf'], files: ['tiny-llama.Q4_K_M.gguf', 'proj/mmproj-f16.gguf'],
  },
};

function openModel(source: string, setup: MockSetup, theme: 'dark' | 'light' = 'dark'): Promise<Page> {
  const base = { ...setup, answer: { hf_context: context, hf_present: { onDisk: [], listed: [] }, ...setup.answer } };
  return openPage(suite.browser, suite.origin, `#model/${hex(source)}`, {
    shown: '[data-frame="model"]', clock: false, viewport: { width: 640, height: 640 },
    setup: theme === 'light' ? { ...base, settings: { appearance: { theme: 'light' } } } : base,
  });
}

const calls = (page: Page, cmd: string) =>
  page.evaluate((c) => window.__vanduMock!.log.filter((call) => call.cmd === c).map((call) => call.args), cmd);

async function screenshot(page: Page, name: string): Promise<void> {
  const shots = join(uiDir, 'e2e', 'screenshots');
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: join(shots, name) });
}

describe('Model window', () => {
  test('without a source it lists the trending models', async () => {
    for (const theme of ['light', 'dark'] as const) {
      const page = await openModel('', { answer: { hf_search: hits } }, theme);
      await page.getByText('Trending on Hugging Face').waitFor();
      await expect.poll(() => calls(page, 'hf_search')).toEqual([{ query: '' }]);
      await screenshot(page, `model-search-${theme}.png`);
    }
  });

  test('a repository opens with its recommended version and a file on disk leaves the selection', async () => {
    for (const theme of ['light', 'dark'] as const) {
      const page = await openModel('acme/tiny-llama-GGUF', {
        answer: { hf_repo: repo, hf_present: { onDisk: ['proj/mmproj-f16.gguf'], listed: [] } },
      }, theme);
      const chosen = page.getByRole('radio', { name: /Q4_K_M/ });
      await chosen.waitFor();
      await expect.poll(() => chosen.getAttribute('aria-checked')).toBe('true');
      expect(await chosen.textContent()).toContain('★');
      await page.getByText('1 of 5 selected').waitFor();
      await page.getByText('Downloaded').waitFor();
      await screenshot(page, `model-repo-${theme}.png`);
      if (theme === 'dark') {
        await page.getByRole('button', { name: 'Download', exact: true }).click();
        await expect.poll(() => calls(page, 'hf_add')).toHaveLength(1);
        const [add] = (await calls(page, 'hf_add')) as { args: { files: { path: string }[]; mode: unknown; folder: string } }[];
        expect(add!.args.files.map((f) => f.path)).toEqual(['tiny-llama.Q4_K_M.gguf']);
        expect(add!.args.mode).toBeNull();
        expect(add!.args.folder).toBe(repo.folder);
      }
    }
  });

  test('the gated repository without a token shows the card and disables every download control', async () => {
    const page = await openModel('acme/gated-model', { answer: { hf_repo: { ...repo, id: 'acme/gated-model', gated: true } } });
    await page.getByLabel('Access token').waitFor();
    await expect.poll(() => page.getByRole('button', { name: 'Download', exact: true }).isDisabled()).toBe(true);
    await expect.poll(() => page.getByRole('button', { name: 'Download later' }).isDisabled()).toBe(true);
    await screenshot(page, 'model-gated-dark.png');
  });

  test('a closed endpoint shows the network sentence', async () => {
    const page = await openModel('acme/none', { fail: { hf_repo: 'hf:network' } });
    await page.getByText('Couldn’t reach Hugging Face. Check the connection, or the server in Settings › AI models.').waitFor();
  });
});
