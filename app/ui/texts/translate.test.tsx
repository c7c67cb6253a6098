// @vitest-environment jsdom
import { render } from '@testing-library/react';
import { afterEach, describe, expect, test } from 'vitest';
import { setLanguage } from './languages';
import type { LanguageTable } from './tables';
import { fillPlaceholders, markText, pickText, t, tRich } from './translate';

afterEach(() => {
  setLanguage('en');
});

// Arabic fixtures: every plural form; only some forms; a plain text.
const allForms: LanguageTable = {
  '{count} files': { zero: 'zero', one: 'one', two: 'two', few: 'few', many: 'many', other: 'other' },
};
const someForms: LanguageTable = { '{count} downloads added': { many: 'many' } };
const plain: LanguageTable = { Paused: 'متوقف' };

describe('pickText', () => {
  test.each([
    { table: allForms, key: '{count} files', count: 2, expected: 'two', why: 'Arabic has a form for two' },
    { table: allForms, key: '{count} files', count: 0, expected: 'zero', why: 'and for zero' },
    { table: allForms, key: '{count} files', count: 5, expected: 'few', why: 'and for a few' },
    { table: someForms, key: '{count} downloads added', count: 11, expected: 'many', why: 'its own form' },
    { table: someForms, key: '{count} downloads added', count: 1, expected: '{count} download added', why: 'neither the form nor other: the English one' },
    { table: someForms, key: '{count} downloads added', count: 2, expected: '{count} downloads added', why: 'English other for a count that is not 1' },
    { table: plain, key: 'Paused', count: 0, expected: 'متوقف', why: 'a plain text' },
    { table: plain, key: '{count} downloads added', count: 1, expected: '{count} download added', why: 'a missing key falls back to English' },
    { table: plain, key: 'Not in any table', count: 1, expected: 'Not in any table', why: 'the key itself' },
    { table: plain, key: 'constructor', count: 1, expected: 'constructor', why: 'a key named like an object member' },
  ])('Arabic $key, $count → $expected ($why)', ({ table, key, count, expected }) => {
    expect(pickText(key, count, table, new Intl.PluralRules('ar'))).toBe(expected);
  });

  test.each([
    { count: 1, expected: '{count} download added' },
    { count: 0, expected: '{count} downloads added' },
    { count: 2, expected: '{count} downloads added' },
  ])('English count $count → $expected', ({ count, expected }) => {
    expect(pickText('{count} downloads added', count, undefined, new Intl.PluralRules('en'))).toBe(expected);
  });

  test('a plural object with no usable form anywhere gives the key', () => {
    expect(pickText('{count} odd', 3, { '{count} odd': { one: 'x' } }, new Intl.PluralRules('en'))).toBe('{count} odd');
  });
});

describe('t', () => {
  test.each([
    { key: '{count} downloads added', values: { count: 1 }, expected: '1 download added' },
    { key: '{count} downloads added', values: { count: '1' }, expected: '1 download added' },
    { key: '{count} downloads added', values: { count: 3 }, expected: '3 downloads added' },
    { key: '{count} downloads added', values: undefined, expected: '{count} downloads added' },
    { key: 'Saved {name} to {dir}', values: { name: 'a.zip' }, expected: 'Saved a.zip to {dir}' },
    { key: 'Saved {name}', values: { name: 0 }, expected: 'Saved 0' },
    { key: 'Saved {name}', values: { name: undefined }, expected: 'Saved {name}' },
    { key: '{a}{a} {b}', values: { a: 'x', b: '{a}' }, expected: 'xx {a}' },
  ])('$key with $values → $expected', ({ key, values, expected }) => {
    expect(t(key, values)).toBe(expected);
  });

  test('a language without a table shows English, with its own plural rules', () => {
    setLanguage('ar');
    expect(t('{count} downloads added', { count: 1 })).toBe('1 download added');
    expect(t('{count} downloads added', { count: 2 })).toBe('2 downloads added');
  });

  test('markText leaves its key as it is', () => {
    expect(markText('Stopped')).toBe('Stopped');
  });

  test('fillPlaceholders ignores names that are not among the values', () => {
    expect(fillPlaceholders('{x} of {y}', { x: 1 })).toBe('1 of {y}');
  });
});

describe('tRich', () => {
  test('puts an element in place of a placeholder', () => {
    const pieces = tRich('Peak {speed} now', { speed: <b>1.5 MB/s</b> });
    expect(pieces).toHaveLength(3);
    expect(pieces[0]).toBe('Peak ');
    expect(pieces[2]).toBe(' now');
    const { container } = render(<p>{pieces}</p>);
    expect(container.innerHTML).toBe('<p>Peak <b>1.5 MB/s</b> now</p>');
  });

  test('text values join the text around them; a placeholder without a value stays', () => {
    expect(tRich('{a} and {b} or {c}', { a: 'x', c: 7 })).toEqual(['x and {b} or 7']);
  });

  test('the count counts only as a number or text', () => {
    expect(tRich('{count} downloads added', { count: 1 })).toEqual(['1 download added']);
    const [first] = tRich('{count} downloads added', { count: <i>1</i> });
    expect(first).not.toBe('{count} download added');
    const { container } = render(<p>{tRich('{count} downloads added', { count: <i>1</i> })}</p>);
    expect(container.textContent).toBe('1 downloads added');
  });

  test('the same element twice gets two keys', () => {
    const { container } = render(<p>{tRich('{x}-{x}', { x: <i>y</i> })}</p>);
    expect(container.innerHTML).toBe('<p><i>y</i>-<i>y</i></p>');
  });
});
