// `npm run texts:check`: prints, per language, what its table misses or holds too much of, and
// exits 1 on any fault. The unit tests hold the same report to zero.

import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { checkTexts, faultCount, usedKeys, type LanguageReport } from './texts_report';

function printReport(reports: readonly LanguageReport[], keys: number): number {
  let faults = 0;
  console.log(`${keys} keys`);
  for (const r of reports) {
    faults += faultCount(r);
    console.log(`${r.code}: ${r.missing.length} missing, ${r.stale.length} stale, ${r.placeholders.length} placeholder mismatches, `
      + `${r.plurals.length} plural-category faults`);
    for (const key of r.missing) console.log(`  missing: ${JSON.stringify(key)}`);
    for (const key of r.stale) console.log(`  stale: ${JSON.stringify(key)}`);
    for (const p of r.placeholders) console.log(`  placeholders of ${JSON.stringify(p.key)} (${p.form}): {${p.got.join('}, {')}} instead of {${p.want.join('}, {')}}`);
    for (const p of r.plurals) console.log(`  plural ${JSON.stringify(p.key)}: ${p.got.join(', ')} instead of ${p.want.join(', ')}`);
  }
  return faults;
}

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const keys = usedKeys(root);
process.exitCode = printReport(await checkTexts(keys), keys.length) === 0 ? 0 : 1;
