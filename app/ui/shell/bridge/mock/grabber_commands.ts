// The mock's grabber commands. A crawl started here sends no events of its own: a test plays the
// "grabber" events it needs with the hook's `emit`, so each step is its own.

import type { FoundFile, GrabberProject } from '../../records/generated';
import type { CommandTable } from './item_commands';
import type { MockState } from './state';

const hostOf = (url: string): string => {
  try {
    return new URL(url).host;
  } catch {
    return '';
  }
};

export function grabberCommands(s: MockState): CommandTable {
  const find = (id: unknown) => s.grabberProjects.find((p) => p.id === id);
  return {
    start_grabber: (a) => {
      const config = a.config as Record<string, unknown>;
      const earlier = find(a.projectId);
      const now = Date.now();
      const project: GrabberProject = {
        id: earlier?.id ?? crypto.randomUUID(),
        name: String(a.name ?? '').trim() || hostOf(String(config.startUrl ?? '')) || 'Grabber project',
        config: config as GrabberProject['config'],
        results: { files: [], pages: 0, running: true },
        createdAt: earlier?.createdAt ?? now,
        updatedAt: now,
      };
      s.grabberProjects = earlier ? s.grabberProjects.map((p) => (p.id === project.id ? project : p)) : [...s.grabberProjects, project];
      return project;
    },
    stop_grabber: () => null,
    delete_grabber_project: (a) => {
      s.grabberProjects = s.grabberProjects.filter((p) => p.id !== a.projectId);
      return null;
    },
    download_grabbed: (a) => {
      const project = find(a.projectId);
      if (!project) throw 'unknown grabber project';
      const urls = new Set(a.urls as string[]);
      const files = ((project.results as { files?: FoundFile[] }).files ?? []).filter((f) => urls.has(f.url));
      return files.length;
    },
  };
}
