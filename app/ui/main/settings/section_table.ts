// The settings sheet's sections in navigation order: id (the sheet request's `section`), label,
// icon, whether a separator stands above it, and the page. Sections whose pages are not built yet
// are not listed.

import type { ComponentType } from 'react';
import { markText } from '../../texts';
import type { SectionData } from './section_data';
import { AppearanceSection } from './sections/Appearance';
import { BrowserIntegrationSection } from './sections/BrowserIntegration';
import { CaptureSection } from './sections/Capture';
import { CategoriesSection, SchedulerSection } from './sections/Categories';
import { ConnectionSection, ProxySection } from './sections/Connection';
import { DownloadsSection } from './sections/Downloads';
import { GeneralSection } from './sections/General';
import { GraphicsSection } from './sections/graphics/Graphics';
import { SpeedQueuesSection } from './sections/SpeedQueues';
import { AboutSection } from './sections/About';
import { AdvancedSection } from './sections/Advanced';
import { ModelsSection } from './sections/Models';
import { SecuritySection } from './sections/Security';
import { ShortcutsSection } from './sections/Shortcuts';
import { SoundsSection } from './sections/Sounds';
import { VideoSection } from './sections/Video';
import { UpdatesSection } from '../updates/UpdatesSection';
import './sections/reference.css';

export type SettingsSection = {
  id: string;
  label: string;
  icon: string;
  group?: boolean;
  Body: ComponentType<SectionData>;
};

export const SECTIONS: readonly SettingsSection[] = [
  { id: 'general', label: markText('General'), icon: 'settings', Body: GeneralSection },
  { id: 'appearance', label: markText('Appearance'), icon: 'sun', Body: AppearanceSection },
  { id: 'graphics', label: markText('Appearance & performance'), icon: 'monitor', Body: GraphicsSection },
  { id: 'downloads', label: markText('Downloads'), icon: 'download', Body: DownloadsSection },
  { id: 'connection', label: markText('Connection'), icon: 'globe', Body: ConnectionSection },
  { id: 'proxy', label: markText('Proxy'), icon: 'proxy', Body: ProxySection },
  { id: 'speed', label: markText('Speed & queues'), icon: 'speed-limiter', Body: SpeedQueuesSection },
  { id: 'capture', label: markText('File types & capture'), icon: 'filter', group: true, Body: CaptureSection },
  { id: 'categories', label: markText('Categories'), icon: 'all', Body: CategoriesSection },
  { id: 'browser', label: markText('Browser integration'), icon: 'browser', Body: BrowserIntegrationSection },
  { id: 'video', label: markText('Video & streams'), icon: 'video', Body: VideoSection },
  { id: 'models', label: markText('AI models'), icon: 'model', Body: ModelsSection },
  { id: 'scheduler', label: markText('Scheduler'), icon: 'scheduler', Body: SchedulerSection },
  { id: 'sounds', label: markText('Notifications & sounds'), icon: 'bell', group: true, Body: SoundsSection },
  { id: 'security', label: markText('Security & antivirus'), icon: 'shield', Body: SecuritySection },
  { id: 'advanced', label: markText('Advanced'), icon: 'options', Body: AdvancedSection },
  { id: 'shortcuts', label: markText('Keyboard shortcuts'), icon: 'list', Body: ShortcutsSection },
  { id: 'updates', label: markText('Updates'), icon: 'download', Body: UpdatesSection },
  { id: 'about', label: markText('About Vandu'), icon: 'info', Body: AboutSection },
];

export const sectionById = (id: string): SettingsSection | undefined => SECTIONS.find((s) => s.id === id);
