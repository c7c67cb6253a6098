// A page's picture that fails to load gives way to the fallback; another address is tried afresh.
import { cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, expect, test } from 'vitest';
import { PagePicture } from './PagePicture';

afterEach(cleanup);

test('a picture that fails shows the fallback until the address changes', () => {
  const fallback = <span data-testid="fallback" />;
  const view = render(<PagePicture src="http://site.example/a.jpg" fallback={fallback} />);
  fireEvent.error(view.container.querySelector('img')!);
  expect([view.container.querySelector('img'), view.queryByTestId('fallback') !== null]).toEqual([null, true]);
  view.rerender(<PagePicture src="http://site.example/b.jpg" fallback={fallback} />);
  expect(view.container.querySelector('img')?.getAttribute('src')).toBe('http://site.example/b.jpg');
  view.rerender(<PagePicture src={null} fallback={fallback} />);
  expect(view.queryByTestId('fallback')).not.toBeNull();
});
