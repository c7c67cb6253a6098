// The C++ reader of a record the pages send (`vandu-records read RECORD FILE`): VANDU_RECORDS
// (CTest sets it; then it must be there), else the default build of this checkout when it holds
// the tool; without either the check is passed over.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { uiDir } from './page_server';

const recordsTool = process.env.VANDU_RECORDS || join(uiDir, '..', '..', 'build', 'default', 'tools', 'vandu-records', 'vandu-records');

// Throws the reader's complaint when the value does not read as the record.
export function readsAs(record: string, value: unknown): void {
  if (!existsSync(recordsTool)) {
    if (process.env.VANDU_RECORDS) throw new Error(`VANDU_RECORDS names no file: ${recordsTool}`);
    return;
  }
  const dir = mkdtempSync(join(tmpdir(), 'vandu-record-'));
  try {
    const file = join(dir, 'record.json');
    writeFileSync(file, JSON.stringify(value));
    execFileSync(recordsTool, ['read', record, file], { stdio: 'pipe' });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
