import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, test } from 'vitest';
import { keysInSource } from './texts_keys';
import type { LanguageTable } from '../texts/tables';
import { checkTable, checkTexts, usedKeys } from './texts_report';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');

// A failure lists what each language lacks: add the new key's text to every table.
test('every language has a text for every key the pages use, and no other; placeholders and plural forms match', async () => {
  const faulty = (await checkTexts(usedKeys(root))).filter((r) => r.missing.length + r.stale.length + r.placeholders.length + r.plurals.length > 0);
  expect(faulty).toEqual([]);
});

test('keys are the string first arguments of t, tRich and markText, not strings elsewhere', () => {
  const source = `
    // t('In a comment')
    const a = t('Plain');
    const b = tRich(\`Template\`, { x: 1 });
    const c = markText("Double");
    const d = t(variable);
    const e = other('Other call');
    const f = obj.t('A member call');
    const g = <Bold text={markText('In a prop')} />;`;
  expect(keysInSource(source).map((k) => k.key)).toEqual(['Plain', 'Template', 'Double', 'In a prop']);
});

const KEYS = ['Pause', 'Saved {name}', '{count} items'];
const GOOD = { Pause: 'Pausieren', 'Saved {name}': '{name} gespeichert', '{count} items': { one: '{count} Eintrag', other: '{count} Einträge' } };

test.each([
  { why: 'a missing and a stale key', table: { ...GOOD, Pause: undefined, Old: 'Alt' }, want: { missing: ['Pause'], stale: ['Old'] } },
  { why: 'a placeholder renamed', table: { ...GOOD, 'Saved {name}': '{nom} gespeichert' },
    want: { placeholders: [{ key: 'Saved {name}', form: 'text', want: ['name'], got: ['nom'] }] } },
  { why: 'a plural form without its placeholder', table: { ...GOOD, '{count} items': { one: 'Ein Eintrag', other: '{count} Einträge' } },
    want: { placeholders: [{ key: '{count} items', form: 'one', want: ['count'], got: [] }] } },
  { why: 'a plural category too few', table: { ...GOOD, '{count} items': { other: '{count} Einträge' } },
    want: { plurals: [{ key: '{count} items', want: ['one', 'other'], got: ['other'] }] } },
])('the report names $why', ({ table, want }) => {
  const given = Object.fromEntries(Object.entries(table).filter(([, v]) => v !== undefined)) as LanguageTable;
  expect(checkTable('de', given, KEYS)).toMatchObject({ missing: [], stale: [], placeholders: [], plurals: [], ...want });
});
