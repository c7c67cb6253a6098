// The pages "Connection" (HTTP version, timeouts, the user agent, extra trackers) and "Proxy".

import { ListField, NumberField, Segmented, Select, SettingRow, SettingsGroup, TextField } from '../../../shell/controls';
import type { HttpVersion, ProxyMode } from '../../../shell/records/generated';
import { settingBounds } from '../../../shell/records/tables';
import { t } from '../../../texts';
import { save, type SectionData } from '../section_data';
import { sheetRange } from '../setting_range';

export function ConnectionSection({ settings }: SectionData) {
  const c = settings.connection;
  const set = (change: Partial<typeof c>) => void save('connection', change);
  const versions: { value: HttpVersion; label: string }[] = [
    { value: 'http1', label: t('HTTP/1.1') }, { value: 'auto', label: t('Automatic (HTTP/2)') }, { value: 'http3', label: t('HTTP/3 (experimental)') },
  ];
  return (
    <>
      <SettingsGroup>
        <SettingRow title={t('HTTP version')} hint={t('Usually the fastest choice')}>
          <Select value={c.httpVersion} options={versions} width={210} label={t('HTTP version')} onChange={(httpVersion) => set({ httpVersion })} />
        </SettingRow>
        <SettingRow title={t('Connect timeout')}>
          <NumberField value={c.connectTimeoutSecs} {...sheetRange(settingBounds.connection.connectTimeoutSecs, c)} suffix={t('s')} width={90} label={t('Connect timeout')}
            onCommit={(connectTimeoutSecs) => set({ connectTimeoutSecs })} />
        </SettingRow>
        <SettingRow title={t('Read timeout')}>
          <NumberField value={c.readTimeoutSecs} {...sheetRange(settingBounds.connection.readTimeoutSecs, c)} suffix={t('s')} width={90} label={t('Read timeout')}
            onCommit={(readTimeoutSecs) => set({ readTimeoutSecs })} />
        </SettingRow>
        <SettingRow title={t('Connections per server')} hint={t('0 = no limit; Vandu also learns limits servers enforce')}>
          <NumberField value={c.maxConnectionsPerHost} {...sheetRange(settingBounds.connection.maxConnectionsPerHost, c)} width={90} label={t('Connections per server')}
            onCommit={(maxConnectionsPerHost) => set({ maxConnectionsPerHost })} />
        </SettingRow>
        <SettingRow title={t('User agent')} hint={t('Empty = a current Chrome user agent')}>
          <TextField value={c.userAgent} mono placeholder={t('Default')} label={t('User agent')} onCommit={(userAgent) => set({ userAgent })} />
        </SettingRow>
      </SettingsGroup>
      <SettingsGroup title={t('Torrents')}>
        <SettingRow title={t('Extra trackers')} hint={t('Added to every torrent next to its own; private torrents keep only theirs')} alignTop>
          <ListField value={c.torrentTrackers} rows={3} label={t('Extra trackers')} placeholder="udp://tracker.example.org:1337/announce"
            onCommit={(torrentTrackers) => set({ torrentTrackers })} />
        </SettingRow>
      </SettingsGroup>
    </>
  );
}

export function ProxySection({ settings }: SectionData) {
  const p = settings.proxy;
  const set = (change: Partial<typeof p>) => void save('proxy', change);
  const modes: { value: ProxyMode; label: string }[] = [
    { value: 'none', label: t('None') }, { value: 'system', label: t('System') }, { value: 'http', label: t('HTTP(S)') }, { value: 'socks5', label: t('SOCKS5') },
  ];
  const own = p.mode === 'http' || p.mode === 'socks5';
  return (
    <SettingsGroup>
      <SettingRow title={t('Proxy')}>
        <Segmented small value={p.mode} options={modes} label={t('Proxy mode')} onChange={(mode) => set({ mode })} />
      </SettingRow>
      {own ? (
        <>
          <SettingRow title={t('Address')}>
            <TextField value={p.address} mono label={t('Proxy address')} placeholder="127.0.0.1:8080" onCommit={(address) => set({ address })} />
          </SettingRow>
          <SettingRow title={t('User name')}>
            <TextField value={p.username} label={t('Proxy user name')} onCommit={(username) => set({ username })} />
          </SettingRow>
          <SettingRow title={t('Password')}>
            <TextField value={p.password} password label={t('Proxy password')} onCommit={(password) => set({ password })} />
          </SettingRow>
          <SettingRow title={t('Bypass for')} hint={t('Hosts that connect directly')} alignTop>
            <ListField value={p.bypass} rows={2} label={t('Proxy bypass')} placeholder="localhost, *.example.org" onCommit={(bypass) => set({ bypass })} />
          </SettingRow>
        </>
      ) : null}
    </SettingsGroup>
  );
}
