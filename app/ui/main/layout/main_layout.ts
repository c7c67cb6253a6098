// What the main window's layout shows for the settings and the UI store.

export type LayoutInput = {
  compactView: boolean;
  pane: 'downloads' | 'relay';
  bottomOpen: boolean;
  bottomHeight: number;
};

export type Layout = { sidebar: boolean; connectionBanner: boolean; detailsHeight: number };

export function mainLayout({ compactView, pane, bottomOpen, bottomHeight }: LayoutInput): Layout {
  return {
    sidebar: !compactView,
    connectionBanner: !compactView,
    detailsHeight: bottomOpen && !compactView && pane === 'downloads' ? bottomHeight : 0,
  };
}
