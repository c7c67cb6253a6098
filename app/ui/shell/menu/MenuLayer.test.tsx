// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, expect, test } from 'vitest';
import { uiStore } from '../stores/ui_store';
import { MenuLayer } from './MenuLayer';
import { openMenu } from './open_menu';

afterEach(() => {
  act(() => uiStore.getState().closeMenu());
  cleanup();
});

// A select inside a scrolled column and an unrelated scrolled panel beside it.
function Page() {
  return (
    <>
      <div data-testid="column" style={{ overflow: 'auto', height: 50 }}>
        <button type="button" onClick={(e) => openMenu(e.currentTarget, [{ type: 'item', label: 'Pop' }])}>Sound</button>
      </div>
      <div data-testid="panel" style={{ overflow: 'auto', height: 50 }} />
      <MenuLayer />
    </>
  );
}

function openFromColumn(scrollTop: number) {
  render(<Page />);
  const column = screen.getByTestId('column');
  column.scrollTop = scrollTop;
  const button = screen.getByRole('button', { name: 'Sound' });
  button.focus();
  fireEvent.click(button);
  expect(screen.queryByRole('menuitem', { name: 'Pop' })).not.toBeNull();
  return column;
}

const menuOpen = () => screen.queryByRole('menuitem', { name: 'Pop' }) !== null;

const scrollTo = (column: HTMLElement, top: number) => {
  column.scrollTop = top;
  fireEvent.scroll(column);
};

test.each([
  // The browser sends a scroll event at the frame after the scroll: one made before the menu
  // opened arrives with the column where it stood when it opened.
  { what: 'a scroll event of the column queued before the menu opened leaves it open', run: (c: HTMLElement) => fireEvent.scroll(c), stays: true },
  { what: 'the column scrolled after the menu opened closes it', run: (c: HTMLElement) => scrollTo(c, 30), stays: false },
  { what: 'another panel scrolled closes it', run: () => fireEvent.scroll(screen.getByTestId('panel')), stays: false },
  { what: 'a wheel turned over the column closes it', run: (c: HTMLElement) => fireEvent.wheel(c), stays: false },
])('$what', ({ run, stays }) => {
  const column = openFromColumn(10);
  act(() => run(column));
  expect(menuOpen()).toBe(stays);
});
