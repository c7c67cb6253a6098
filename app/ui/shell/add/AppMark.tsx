// The application's logo mark in an add window's title: an indigo glass tile with the download
// arrow, 18 px.

import { Icon } from '../../assets/icons/Icon';

export function AppMark() {
  return (
    <span className="app-mark" aria-hidden="true">
      <Icon name="download" size={12} />
    </span>
  );
}
