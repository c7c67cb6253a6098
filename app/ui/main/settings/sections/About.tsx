// The page "About Vandu": the mark, the version with the way back to "What's new", and the
// licences and notices that ship with it.

import { useEffect, useState } from 'react';
import { Icon } from '../../../assets/icons/Icon';
import { extensionDir, openPath } from '../../../shell/bridge/commands';
import { itemStore } from '../../../shell/stores/item_store';
import { uiStore } from '../../../shell/stores/ui_store';
import { toastOnError } from '../../../shell/stores/toast_store';
import { t } from '../../../texts';
import { installationBase } from './about_base';
import { SmallButton } from './SmallButton';

export function AboutSection() {
  // Set by the bootstrap, before the sheet can draw, and never changed.
  const version = itemStore.getState().version;
  const [base, setBase] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    extensionDir().then((dir) => live && setBase(installationBase(dir)), () => {});
    return () => void (live = false);
  }, []);
  const open = (path: string) => void toastOnError(openPath(path));
  return (
    <div className="about">
      <span className="about__mark" aria-hidden="true"><Icon name="download" size={36} /></span>
      <h2 className="about__name">Vandu</h2>
      <p className="about__tagline nuvex-text">{t('Downloads. Without the friction.')}</p>
      <p className="about__version">{t('Version {version}', { version })}</p>
      <SmallButton icon="star" label={t("What's new")} quiet run={() => uiStore.getState().openSheet({ kind: 'whatsnew' })} />
      <p className="about__text">{t('Vandu is a download manager for files, videos, torrents and AI models, made by the Vandu team.')}</p>
      <p className="about__small">{t('© The Vandu authors. All rights reserved.')}</p>
      <section className="about__notices card">
        <h3 className="group__t">{t('Licences and notices')}</h3>
        <p>{t('Vandu includes open-source software. Each component keeps its copyright and licence; the full texts ship with Vandu.')}</p>
        <p className="about__small">
          {t('Parts of the code follow the projects credited in the notices. The fonts are under the SIL Open Font License. yt-dlp, ffmpeg, Deno and the torrent engine are separate projects under their own licences.')}
        </p>
        <div className="about__buttons">
          <SmallButton icon="documents" label={t('Third-party licences')} disabled={base === null}
            run={() => base !== null && open(`${base.replace(/\/$/, '')}/LICENSES/THIRD_PARTY_NOTICES.md`)} />
          <SmallButton icon="folder-open" label={t('All licence files')} quiet disabled={base === null}
            run={() => base !== null && open(`${base.replace(/\/$/, '')}/LICENSES`)} />
        </div>
      </section>
    </div>
  );
}
