// The page "AI models": the Hugging Face server, the access token and the models folder. The
// hints follow `hf_context`, asked when the page is shown and after each change of what it reads;
// while it fails they keep their defaults.

import { useEffect, useState } from 'react';
import { invoke } from '../../../shell/bridge/client';
import { hfContext, openWindow } from '../../../shell/bridge/commands';
import { Select, SettingRow, SettingsGroup, TextField } from '../../../shell/controls';
import { pickFolder } from '../../../shell/pickers';
import type { HuggingFace } from '../../../shell/records/generated';
import { toastOnError } from '../../../shell/stores/toast_store';
import { t } from '../../../texts';
import { save, type SectionData } from '../section_data';
import { SmallButton } from './SmallButton';
import { HUB_ADDRESS, MIRROR_ADDRESS, TOKEN_PAGE, hostOf } from './hub_addresses';

export type HfContext = { endpoint: string; token: 'settings' | 'environment' | 'login' | null; folder: string };

type Server = '' | 'mirror' | 'custom';

export const serverShown = (custom: boolean, endpoint: string): Server =>
  custom ? 'custom' : endpoint === MIRROR_ADDRESS ? 'mirror' : '';

function useHfContext(deps: readonly string[]): HfContext | null {
  const [context, setContext] = useState<HfContext | null>(null);
  useEffect(() => {
    let live = true;
    hfContext().then((c) => live && setContext(c as HfContext), () => {});
    return () => void (live = false);
  }, deps);
  return context;
}

export function ModelsSection({ settings }: SectionData) {
  const h = settings.huggingFace;
  const set = (change: Partial<HuggingFace>) => void save('huggingFace', change);
  const context = useHfContext([h.endpoint, h.token, h.folder, settings.downloads.defaultDir]);
  const [custom, setCustom] = useState(() => h.endpoint !== '' && h.endpoint !== MIRROR_ADDRESS);
  const servers: { value: Server; label: string }[] = [
    { value: '', label: hostOf(HUB_ADDRESS) }, { value: 'mirror', label: hostOf(MIRROR_ADDRESS) }, { value: 'custom', label: t('Other…') },
  ];
  const chooseServer = (server: Server) => {
    setCustom(server === 'custom');
    if (server === '') set({ endpoint: '' });
    else if (server === 'mirror') set({ endpoint: MIRROR_ADDRESS });
  };
  const serverHint = h.endpoint === '' && context && context.endpoint !== HUB_ADDRESS
    ? t('From HF_ENDPOINT: {address}', { address: context.endpoint })
    : t('{mirror} is a copy of the hub for places where the hub is blocked', { mirror: hostOf(MIRROR_ADDRESS) });
  const tokenHint = context?.token === 'login' ? t('Using the token the Hugging Face tools saved (hf auth login).')
    : context?.token === 'environment' ? t('Using the token from HF_TOKEN.')
      : t('Needed for private or gated models. Only sent to the server above.');
  const changeFolder = async () => {
    const folder = await pickFolder(context?.folder || h.folder || null);
    if (folder !== null) set({ folder });
  };
  return (
    <SettingsGroup title={t('Hugging Face')}>
      <SettingRow title={t('Download a model')}>
        <SmallButton icon="model" label={t('Open…')} run={() => void toastOnError(openWindow('model'), t('Could not open the window'))} />
      </SettingRow>
      <SettingRow title={t('Server')} hint={serverHint}>
        <Select value={serverShown(custom, h.endpoint)} options={servers} width={200} label={t('Server')} onChange={chooseServer} />
      </SettingRow>
      {custom ? (
        <SettingRow title={t('Server address')}>
          <TextField value={h.endpoint} mono label={t('Server address')} placeholder="https://"
            onCommit={(text) => set({ endpoint: text.trim() })} />
        </SettingRow>
      ) : null}
      <SettingRow title={t('Access token')} hint={(
        <>
          {tokenHint}{' '}
          <button type="button" className="link-button"
            onClick={() => void toastOnError(invoke('plugin:opener|open_url', { url: TOKEN_PAGE }))}>
            {t('Create a token')}
          </button>
        </>
      )}>
        <TextField value={h.token} mono password label={t('Access token')} placeholder="hf_…" onCommit={(text) => set({ token: text.trim() })} />
      </SettingRow>
      <SettingRow title={t('Models folder')} hint={context?.folder ?? h.folder}>
        <span className="srow__buttons">
          {h.folder !== '' ? <SmallButton label={t('Reset')} quiet run={() => set({ folder: '' })} /> : null}
          <SmallButton icon="folder-open" label={t('Change…')} run={() => void changeFolder()} />
        </span>
      </SettingRow>
    </SettingsGroup>
  );
}
