import { describe, expect, test } from 'vitest';
import { windowKinds, type WindowKind } from './records/tables';
import { parseRoute, type Route } from './route';
import { views } from './views';

const kinds = Object.keys(windowKinds) as WindowKind[];

describe('the window kinds of the shell table', () => {
  test('each kind has a view, and each view a kind', () => {
    expect(Object.keys(views).sort()).toEqual([...kinds].sort());
  });

  // What each route argument makes of "#kind" and "#kind/ARG".
  const expected: Record<string, (name: WindowKind) => [Route, Route]> = {
    none: (name) => [{ name } as Route, { name } as Route],
    id: (name) => [{ name: 'main' }, { name, id: '6869' } as Route],
    source: (name) => [{ name: 'main' }, { name, source: 'hi' } as Route],
    sourceOrEmpty: (name) => [{ name, source: '' } as Route, { name, source: 'hi' } as Route],
    toolsRequest: (name) => [{ name, request: { tab: 'convert' } } as Route, { name, request: { tab: 'convert' } } as Route],
  };

  test.each(kinds)('%s is routed as its row says', (name) => {
    const [bare, argued] = expected[windowKinds[name].route]!(name);
    expect(parseRoute(`#${name}`)).toEqual(bare);
    expect(parseRoute(`#/${name}/6869`)).toEqual(argued);
  });

  test('a name that is no kind shows the main window', () => {
    for (const fragment of ['#toString', '#constructor/1', '#Main', '#mini-x']) expect(parseRoute(fragment)).toEqual({ name: 'main' });
  });
});
