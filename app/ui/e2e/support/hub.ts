// The model hub's stand-in (testing/hub_server/hub_server.py) on 127.0.0.1 for scenarios, its
// download links sent on to a storage nginx. The fixture repositories are in
// testing/hub_server/fixtures/repos.json; the script's docstring lists what it answers.

import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { freePort, type Nginx } from './nginx';
import { uiDir } from './page_server';

// The token the gated and private repositories take.
export const hubToken = 'hf_standin_token';

// One request as the stand-in logged it.
export type HubRequest = { method: string; path: string; authorization: boolean };

export type Hub = {
  endpoint: string; // http://127.0.0.1:PORT, what the settings take
  requests(): Promise<HubRequest[]>;
  close(): Promise<void>;
};

const script = join(uiDir, '..', '..', 'testing', 'hub_server', 'hub_server.py');

// Starts the stand-in; the repositories' files are written into the storage's root, where its
// redirects send the downloads.
export async function startHub(storage: Nginx): Promise<Hub> {
  const dir = await mkdtemp(join(tmpdir(), 'vandu-e2e-hub-'));
  const log = join(dir, 'requests.jsonl');
  // Another process may take a probed port first: a few tries.
  for (let attempt = 0; attempt < 5; attempt++) {
    const port = await freePort();
    const child = spawn('/usr/bin/python3', [script, '--port', String(port), '--log', log, '--storage-dir', storage.root,
      '--storage-base', storage.url(''), '--token', hubToken], { stdio: 'ignore' });
    const endpoint = `http://127.0.0.1:${port}`;
    for (let i = 0; i < 1200 && child.exitCode === null; i++) {
      const answered = await fetch(`${endpoint}/api/models?sort=trendingScore`).then((r) => r.ok, () => false);
      if (answered) {
        return {
          endpoint,
          requests: async () => (await readFile(log, 'utf8').catch(() => '')).split('\n').filter((line) => line.endsWith('}'))
            .map((line) => JSON.parse(line) as HubRequest),
          close: async () => {
            if (child.exitCode === null) {
              const ended = new Promise((resolve) => child.once('exit', resolve));
              child.kill('SIGTERM');
              await ended;
            }
            await rm(dir, { recursive: true, force: true });
          },
        };
      }
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
    child.kill('SIGKILL');
  }
  throw new Error('the hub stand-in did not start');
}
