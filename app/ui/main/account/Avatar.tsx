// A round badge: the user's picture, or the initials when there is none or it failed to load
// (the pages load no remote content, so a picture on the web falls back to the initials).

import { usePagePicture } from '../../shell/PagePicture';
import type { AccountProfile } from '../../shell/records/generated';
import { initials } from './account_profile';

export function Avatar({ profile, size = 28 }: { profile: AccountProfile | null; size?: number }) {
  const picture = profile?.avatar ?? null;
  const shown = usePagePicture(picture);
  return (
    <span className="avatar" style={{ width: size, height: size, fontSize: Math.round(size * 0.4) }} data-avatar="">
      {picture && shown.shown ? (
        <img src={picture} alt="" referrerPolicy="no-referrer" draggable={false} onError={shown.failed} />
      ) : (
        <span className="avatar__initials">{initials(profile)}</span>
      )}
    </span>
  );
}
