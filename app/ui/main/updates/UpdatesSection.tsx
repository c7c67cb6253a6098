// The settings page "Updates": the channel and its feeds, the installed version, a manual check,
// every build the feed offers (install or roll back) and the history of installs.

import { useEffect, useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { listUpdates, setUpdateConfig, updateConfig } from '../../shell/bridge/commands';
import { errorText } from '../../shell/bridge/reply';
import { now } from '../../shell/clock';
import { Segmented, SettingRow, SettingsGroup, TextField } from '../../shell/controls';
import type { UpdateConfigView, UpdateInfo } from '../../shell/records/generated';
import { toast, toastOnError } from '../../shell/stores/toast_store';
import { t } from '../../texts';
import { SmallButton } from '../settings/sections/SmallButton';
import { historyRows } from './history_rows';
import { checkForUpdate, installUpdate } from './update_store';
import './updates.css';

type Channel = 'stable' | 'developer';
type Field = { channel: string } | { stableFeed: string } | { devFeed: string };

function BuildRow({ build, current }: { build: UpdateInfo; current: string }) {
  const title = `Vandu ${build.version}${build.build ? ` · ${build.build}` : ''}`;
  return (
    <SettingRow title={title} hint={build.notes ?? undefined}>
      {build.version === current ? <span className="sbadge sbadge--ok">{t('Installed')}</span> : (
        <button type="button" className="button button--sm" disabled={!build.canInstall}
          onClick={() => void installUpdate(build.version)}>
          {build.downgrade ? t('Roll back to this') : t('Install')}
        </button>
      )}
    </SettingRow>
  );
}

export function UpdatesSection() {
  const [config, setConfig] = useState<UpdateConfigView | null>(null);
  const [builds, setBuilds] = useState<UpdateInfo[] | null>(null);
  const [listing, setListing] = useState(false);
  const load = (live: () => boolean = () => true) =>
    updateConfig().then((value) => live() && setConfig(value), () => {});
  useEffect(() => {
    let shown = true;
    void load(() => shown);
    return () => void (shown = false);
  }, []);
  if (!config) return <p className="section__loading">{t('Loading…')}</p>;

  const save = async (field: Field) => {
    const done = await toastOnError(setUpdateConfig(field).then(() => true), t('Could not save the update settings'));
    if (!done) return;
    setBuilds(null);
    void load();
  };
  const showAll = async () => {
    setListing(true);
    try {
      setBuilds(await listUpdates());
    } catch (error) {
      toast(t("Couldn't read the update feed"), { kind: 'error', body: errorText(error) });
    } finally {
      setListing(false);
    }
  };
  const channel: Channel = config.channel === 'developer' ? 'developer' : 'stable';
  const rows = historyRows(config.history, now());
  return (
    <>
      <SettingsGroup title={t('Channel')}>
        <SettingRow title={t('Update channel')}
          hint={channel === 'developer' ? t('Builds published by the developer (may be unfinished)')
            : t('Official releases from the Vandu team')}>
          <Segmented label={t('Update channel')} value={channel}
            options={[{ value: 'stable', label: t('Stable') }, { value: 'developer', label: t('Developer') }]}
            onChange={(next) => void save({ channel: next })} />
        </SettingRow>
        <SettingRow title={t('Stable feed')} hint={t('HTTPS address of the stable update feed')} alignTop>
          <TextField mono value={config.stableFeed} label={t('Stable feed')}
            placeholder="https://updates.vandu.example/stable/" onCommit={(text) => void save({ stableFeed: text })} />
        </SettingRow>
        <SettingRow title={t('Developer feed')}
          hint={t('HTTPS address or a folder (local or network) that publish-update.ps1 writes to')} alignTop>
          <TextField mono value={config.devFeed} label={t('Developer feed')}
            placeholder="/mnt/builds/vandu/feed" onCommit={(text) => void save({ devFeed: text })} />
        </SettingRow>
        <SettingRow title={t('Installed version')}
          hint={config.canInstall ? t('Updates install in place; settings, history and downloads are kept')
            : t("This copy can't update itself (portable or MSI install)")}>
          <span className="updates__version">{config.current}</span>
        </SettingRow>
        <div className="updates__buttons">
          <SmallButton icon="refresh" label={t('Check now')} run={() => void checkForUpdate(true)} />
          <SmallButton icon="clock" label={t('Show all builds')} quiet disabled={listing} run={() => void showAll()} />
        </div>
        {config.lastError ? (
          <div className="updates__error" role="alert"><Icon name="warning" size={14} /><span>{config.lastError}</span></div>
        ) : null}
      </SettingsGroup>
      {builds ? (
        <SettingsGroup title={t('Available builds')}>
          {builds.length === 0 ? <div className="srow">{t('The feed lists no builds.')}</div>
            : builds.map((build) => <BuildRow key={`${build.version}`} build={build} current={config.current} />)}
        </SettingsGroup>
      ) : null}
      <SettingsGroup title={t('Update history')}>
        {rows.length === 0 ? <div className="srow">{t('No updates installed yet.')}</div> : rows.map((row, i) => (
          <SettingRow key={i} title={row.title} hint={row.detail ?? undefined}>
            <span className={`updates__outcome--${row.tone}`}>{row.right}</span>
          </SettingRow>
        ))}
      </SettingsGroup>
    </>
  );
}
