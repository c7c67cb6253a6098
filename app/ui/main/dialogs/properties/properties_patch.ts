// The properties form of one download and the patch Save sends: only what differs from the item,
// an emptied checksum as null (which clears it), and the login whenever a user name was typed.

import type { DownloadItem, ItemPatch } from '../../../shell/records/generated';

export type PropertiesForm = {
  fileName: string;
  url: string;
  saveDir: string;
  category: string;
  connections: number;
  checksum: string;
  username: string;
  password: string;
  description: string;
};

export function initialProperties(item: DownloadItem): PropertiesForm {
  return {
    fileName: item.fileName, url: item.url, saveDir: item.saveDir, category: item.category, connections: item.connections,
    checksum: item.checksum ?? '', username: '', password: '', description: item.description,
  };
}

export function propertiesPatch(item: DownloadItem, form: PropertiesForm): ItemPatch {
  const patch: ItemPatch = {};
  if (form.fileName !== item.fileName) patch.fileName = form.fileName;
  if (form.saveDir !== item.saveDir) patch.saveDir = form.saveDir;
  if (form.description !== item.description) patch.description = form.description;
  if (form.category !== item.category) patch.category = form.category;
  if (form.connections !== item.connections) patch.connections = form.connections;
  if (form.url !== item.url) patch.url = form.url;
  if (form.checksum !== (item.checksum ?? '')) patch.checksum = form.checksum === '' ? null : form.checksum;
  if (form.username !== '') {
    patch.username = form.username;
    patch.password = form.password;
  }
  return patch;
}

// The stepper's top: the setting `downloads.maxConnections`, 32 while the settings are missing.
export function connectionsLimit(settings: { downloads?: { maxConnections?: unknown } } | null | undefined): number {
  const max = settings?.downloads?.maxConnections;
  return typeof max === 'number' && Number.isFinite(max) && max >= 1 ? max : 32;
}
