// Writes fixture_check.gen.ts beside this file: every contract fixture of app/records/fixtures/
// (RECORD.CASE.json) as a constant of its generated record type, so that the type check (tsc)
// fails when a fixture and the generated types disagree. Run by `npm run typecheck`; the output is
// not checked in.
import { readdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const fixtures = join(here, '..', '..', '..', 'records', 'fixtures');
const generated = readFileSync(join(here, 'generated.ts'), 'utf8');

// Records whose type the generated module names differently.
const aliases = { NextRuns: "R.Commands['next_schedule_runs']['result']" };

const lines = [
  '// Written by write_fixture_check.mjs for the type check; not checked in.',
  "import type * as R from './generated';",
  '',
];
const failures = [];
for (const file of readdirSync(fixtures).filter((f) => f.endsWith('.json')).sort()) {
  const record = file.split('.')[0];
  const name = file.replace(/\.json$/, '').replace(/\W/g, '_');
  let type = aliases[record];
  if (!type && new RegExp(`^export (interface|type) ${record}\\b`, 'm').test(generated)) type = `R.${record}`;
  if (!type) {
    failures.push(`${file}: the generated records have no type ${record}`);
    continue;
  }
  const text = readFileSync(join(fixtures, file), 'utf8').trim();
  lines.push(`export const ${name}: ${type} = ${text};`);
}
if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
// Through a temporary sibling, so that a type check running beside this one (the unit and the
// end-to-end tests start one each) never reads a half-written file.
const target = join(here, 'fixture_check.gen.ts');
writeFileSync(`${target}.${process.pid}.tmp`, lines.join('\n') + '\n');
renameSync(`${target}.${process.pid}.tmp`, target);
