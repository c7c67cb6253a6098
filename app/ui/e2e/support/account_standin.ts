// The account service's stand-in (tools/account-service-standin, `VANDU_ACCOUNT_STANDIN_BIN`) with
// one user, until its standard input closes; `serviceFlags` points the program at it.

import { spawn, type ChildProcess } from 'node:child_process';

export const standinPath = process.env.VANDU_ACCOUNT_STANDIN_BIN ?? '';

export type StandIn = { endpoint: string; key: string; ca: string; child: ChildProcess };

export async function startStandIn(flags: string[]): Promise<StandIn> {
  const child = spawn(standinPath, flags, { stdio: ['pipe', 'pipe', 'inherit'] });
  let output = '';
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the stand-in did not start:\n${output}`)), 30_000);
    child.stdout!.on('data', (chunk: Buffer) => {
      output += chunk.toString();
      const found = /endpoint (\S+)\nkey (\S+)\nca (\S+)\n/.exec(output);
      if (found) {
        clearTimeout(timer);
        resolve({ endpoint: found[1]!, key: found[2]!, ca: found[3]!, child });
      }
    });
    child.on('exit', (code) => reject(new Error(`the stand-in ended (${code}):\n${output}`)));
  });
}

export const serviceFlags = (s: StandIn) => ['--account-service', s.endpoint, '--account-key', s.key, '--ca-file', s.ca];
