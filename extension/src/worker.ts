// The extension's background: says hello to Vandu at start (and every few minutes, so that the
// program sees the extension connected), hands the downloads the capture settings select to it,
// remembers the streams and media each tab plays, and sends links, streams and pages on request.

import { ext, family, type PageMessage, type PageState, type WorkerMessage } from './api';
import { captureVerdict, holdsBypassKey, mediaKind } from './capture_rules';
import { NativePort } from './native_port';
import {
  readCaptureSettings,
  type BatchItem,
  type CaptureSettings,
  type DownloadRequest,
  type Reply,
  type SniffedStream,
} from './protocol';

const port = new NativePort();

// The latest decisions on downloads, for the worker's console (`vandu.trail`).
const trail: string[] = [];
function note(line: string) {
  trail.push(`${new Date().toISOString()} ${line}`);
  if (trail.length > 50) trail.shift();
}
let settings: CaptureSettings | null = null;

// A click with a modifier held, per tab: the bypass key counts for the download it starts.
type ModifiedClick = { at: number; href: string; alt: boolean; ctrl: boolean; shift: boolean };
const BYPASS_FOR_MS = 15_000;
const clicks = new Map<number, ModifiedClick>();

// What each tab played since its last page load, stream manifests first.
const MAX_STREAMS = 20;
const streams = new Map<number, SniffedStream[]>();

// Chromium's brands name the browser; Firefox's build is "firefox".
function browserName(): string {
  if (family === 'firefox') return 'firefox';
  const brands = ((navigator as Navigator & { userAgentData?: { brands?: { brand: string }[] } }).userAgentData?.brands ?? []).map((b) => b.brand);
  if (brands.includes('Microsoft Edge')) return 'edge';
  if (brands.includes('Brave')) return 'brave';
  if (brands.includes('Opera')) return 'opera';
  if (brands.includes('Google Chrome')) return 'chrome';
  return 'chromium';
}

async function installType(): Promise<string | undefined> {
  try {
    return (await ext.management.getSelf()).installType;
  } catch {
    return undefined;
  }
}

// Hello, and the capture settings of its reply. `launch` lets the host start the program.
async function hello(launch: boolean): Promise<CaptureSettings | null> {
  const reply = await port.send({
    type: 'hello',
    browser: browserName(),
    version: ext.runtime.getManifest().version,
    installType: await installType(),
    ...(launch ? {} : { noLaunch: true }),
  });
  const read = reply.ok ? readCaptureSettings(reply.settings) : null;
  if (read) settings = read;
  return read;
}

// The settings heard last; without any, a hello that may start the program.
async function currentSettings(): Promise<CaptureSettings | null> {
  if (settings) return settings;
  return hello(true).catch(() => null);
}

async function cookiesFor(url: string | undefined): Promise<string | undefined> {
  if (!url || !/^https?:/i.test(url)) return undefined;
  try {
    const found = await ext.cookies.getAll({ url });
    return found.length > 0 ? found.map((c) => `${c.name}=${c.value}`).join('; ') : undefined;
  } catch {
    return undefined;
  }
}

const baseName = (path: string) => path.split(/[\\/]/).pop() ?? '';

// Whether a click with the bypass key held in some tab started this download: a click on its
// address (or, for a link that redirects, any such click of the last 3 s). The click is used up,
// so that a later plain click on the same link is captured again.
function bypassed(urls: string[], key: CaptureSettings['bypassKey'], now: number): boolean {
  for (const [tabId, click] of clicks) {
    if (now - click.at > BYPASS_FOR_MS) {
      clicks.delete(tabId);
      continue;
    }
    if (!holdsBypassKey(key, click)) continue;
    if (urls.includes(click.href) || now - click.at < 3_000) {
      clicks.delete(tabId);
      return true;
    }
  }
  return false;
}

// Offers a download the browser starts to Vandu: true when Vandu took it over (the browser's copy
// is then to be cancelled), false when it stays with the browser.
async function offerDownload(item: chrome.downloads.DownloadItem): Promise<boolean> {
  if (item.byExtensionId === ext.runtime.id) return false;
  const url = item.url;
  const finalUrl = item.finalUrl && item.finalUrl !== url ? item.finalUrl : undefined;
  const current = await currentSettings();
  if (!current) {
    note(`${url}: left to the browser, Vandu is not reachable`);
    return false;
  }
  if (bypassed([url, item.finalUrl ?? ''], current.bypassKey, Date.now())) {
    note(`${url}: left to the browser, the bypass key was held`);
    return false;
  }
  const size = item.fileSize > 0 ? item.fileSize : item.totalBytes;
  const filename = baseName(item.filename ?? '');
  const verdict = captureVerdict({ url: finalUrl ?? url, filename, mime: item.mime ?? '', size }, current);
  if (verdict !== 'capture') {
    note(`${url}: left to the browser (${verdict})`);
    return false;
  }
  const request: DownloadRequest = {
    type: 'download',
    url,
    finalUrl,
    filename: filename || undefined,
    mime: item.mime || undefined,
    referrer: item.referrer || undefined,
    pageUrl: item.referrer || undefined,
    userAgent: navigator.userAgent,
    fileSize: size > 0 ? size : undefined,
    cookies: await cookiesFor(url),
    finalUrlCookies: await cookiesFor(finalUrl),
    // The browser goes on by itself after this, whatever the program answers later.
    deadline: Date.now() + 20_000,
  };
  const reply: Reply | null = await port.send(request, 22_000).catch((error: unknown) => {
    note(`${url}: no answer from Vandu: ${String(error)}`);
    return null;
  });
  const taken = !!reply && reply.ok === true && reply.accepted === true;
  note(`${url}: ${taken ? 'taken over by Vandu' : `left to the browser: ${JSON.stringify(reply)}`}`);
  return taken;
}

async function dropBrowserCopy(id: number) {
  await ext.downloads.cancel(id).catch(() => undefined);
  await ext.downloads.erase({ id }).catch(() => undefined);
}

if (family === 'chromium' && ext.downloads.onDeterminingFilename) {
  // The browser holds the download until its name is suggested, so nothing completes meanwhile.
  ext.downloads.onDeterminingFilename.addListener((item, suggest) => {
    note(`${item.url}: the browser starts a download`);
    offerDownload(item)
      .catch(() => false)
      .then(async (taken) => {
        if (taken) await dropBrowserCopy(item.id);
        try {
          suggest();
        } catch {
          // the download is gone already
        }
      });
    return true;
  });
} else {
  // Firefox names the file itself: the download is paused while Vandu is asked, then cancelled or
  // resumed.
  ext.downloads.onCreated.addListener((item) => {
    if (item.state !== 'in_progress') return;
    void ext.downloads.pause(item.id).catch(() => undefined);
    offerDownload(item)
      .catch(() => false)
      .then((taken) => (taken ? dropBrowserCopy(item.id) : ext.downloads.resume(item.id).catch(() => undefined)));
  });
}

// Streams and media responses, per tab; a new page in the tab starts its list anew.
function noteStream(tabId: number, stream: SniffedStream) {
  const list = streams.get(tabId) ?? [];
  if (list.some((s) => s.url === stream.url) || list.length >= MAX_STREAMS) return;
  const manifests = list.filter((s) => s.kind !== 'direct');
  const media = list.filter((s) => s.kind === 'direct');
  const next = stream.kind === 'direct' ? [...manifests, ...media, stream] : [...manifests, stream, ...media];
  streams.set(tabId, next);
  const message: WorkerMessage = { kind: 'streams', count: next.length, show: settings?.showVideoButton ?? true };
  ext.tabs.sendMessage(tabId, message).catch(() => undefined);
}

ext.webRequest.onBeforeRequest.addListener(
  (details) => {
    if (details.tabId >= 0) streams.delete(details.tabId);
    return undefined;
  },
  { urls: ['<all_urls>'], types: ['main_frame'] },
);

ext.webRequest.onHeadersReceived.addListener(
  (details) => {
    if (details.tabId < 0 || details.statusCode >= 400) return undefined;
    const header = (name: string) => details.responseHeaders?.find((h) => h.name.toLowerCase() === name)?.value ?? '';
    const mime = header('content-type');
    const kind = mediaKind(details.url, mime);
    if (!kind) return undefined;
    const size = Number(header('content-length'));
    if (kind === 'direct' && details.statusCode === 206) return undefined;  // a range of a file seen whole, or to be
    noteStream(details.tabId, {
      url: details.url,
      kind,
      mime: mime ? mime.split(';')[0]!.trim() : undefined,
      size: kind === 'direct' && size > 0 ? size : undefined,
    });
    return undefined;
  },
  { urls: ['<all_urls>'], types: ['xmlhttprequest', 'media', 'other'] },
  ['responseHeaders'],
);

ext.tabs.onRemoved.addListener((tabId) => {
  streams.delete(tabId);
  clicks.delete(tabId);
});

const hostOf = (url: string | undefined) => {
  try {
    return url ? new URL(url).hostname.toLowerCase() : '';
  } catch {
    return '';
  }
};

function isVideoSite(url: string | undefined, current: CaptureSettings | null): boolean {
  const host = hostOf(url);
  return !!host && !!current && current.videoSites.some((site) => host === site || host.endsWith(`.${site}`));
}

// The page's video: its first stream when the tab played one, else the page for Vandu to probe.
async function sendVideo(tab: chrome.tabs.Tab, title: string, withStreams: boolean): Promise<Reply> {
  const pageUrl = tab.url ?? '';
  const found = withStreams && tab.id !== undefined ? (streams.get(tab.id) ?? []) : [];
  return port.send({
    type: 'video',
    pageUrl,
    title: title || tab.title || undefined,
    streams: found.length > 0 ? found.map((s) => ({ ...s, headers: [{ name: 'Referer', value: pageUrl }] })) : undefined,
    cookies: await cookiesFor(pageUrl),
    userAgent: navigator.userAgent,
  });
}

async function sendBatch(tab: chrome.tabs.Tab, selectionOnly: boolean): Promise<Reply | null> {
  if (tab.id === undefined) return null;
  const ask: WorkerMessage = { kind: 'links', selectionOnly };
  const items = ((await ext.tabs.sendMessage(tab.id, ask).catch(() => [])) ?? []) as BatchItem[];
  if (items.length === 0) return null;
  return port.send({ type: 'batch', items, title: tab.title || undefined, pageUrl: tab.url || undefined });
}

async function sendLink(linkUrl: string, pageUrl: string | undefined): Promise<Reply> {
  return port.send({
    type: 'download',
    url: linkUrl,
    referrer: pageUrl,
    pageUrl,
    userAgent: navigator.userAgent,
    cookies: await cookiesFor(linkUrl),
  });
}

const MENU_LINK = 'vandu-link';
const MENU_PAGE_LINKS = 'vandu-page-links';
const MENU_SELECTED_LINKS = 'vandu-selected-links';
const MENU_VIDEO = 'vandu-video';

function createMenus() {
  ext.contextMenus.removeAll(() => {
    ext.contextMenus.create({ id: MENU_LINK, title: 'Download with Vandu', contexts: ['link'] });
    ext.contextMenus.create({ id: MENU_SELECTED_LINKS, title: 'Download the selected links with Vandu', contexts: ['selection'] });
    ext.contextMenus.create({ id: MENU_PAGE_LINKS, title: 'Download all links with Vandu', contexts: ['page'] });
    ext.contextMenus.create({ id: MENU_VIDEO, title: 'Download the video with Vandu', contexts: ['video', 'audio'] });
  });
}

// What a menu entry does; the worker's console can call it as `vandu.menuClicked(info, tab)`.
async function menuClicked(info: chrome.contextMenus.OnClickData, tab: chrome.tabs.Tab | undefined): Promise<Reply | null> {
  if (!tab) return null;
  switch (info.menuItemId) {
    case MENU_LINK:
      return info.linkUrl ? sendLink(info.linkUrl, info.pageUrl ?? tab.url) : null;
    case MENU_PAGE_LINKS:
      return sendBatch(tab, false);
    case MENU_SELECTED_LINKS:
      return sendBatch(tab, true);
    case MENU_VIDEO:
      return sendVideo(tab, '', true);
    default:
      return null;
  }
}

ext.contextMenus.onClicked.addListener((info, tab) => void menuClicked(info, tab).catch(() => null));
ext.runtime.onInstalled.addListener(createMenus);

ext.runtime.onMessage.addListener((message: PageMessage, sender, respond) => {
  const tab = sender.tab;
  if (!tab || tab.id === undefined) return false;
  switch (message.kind) {
    case 'click':
      clicks.set(tab.id, { at: Date.now(), href: message.href, alt: message.alt, ctrl: message.ctrl, shift: message.shift });
      return false;
    case 'pageState': {
      const state: PageState = {
        streams: streams.get(tab.id)?.length ?? 0,
        showVideoButton: settings?.showVideoButton ?? true,
        videoSite: isVideoSite(tab.url, settings),
      };
      respond(state);
      return false;
    }
    case 'sendStreams':
      sendVideo(tab, message.title, true).then(respond, (e: unknown) => respond({ ok: false, error: { code: 'unreachable', message: String(e) } }));
      return true;
    case 'sendVideoPage':
      sendVideo(tab, message.title, false).then(respond, (e: unknown) => respond({ ok: false, error: { code: 'unreachable', message: String(e) } }));
      return true;
    default:
      return false;
  }
});

// The toolbar button brings up Vandu's main window.
ext.action.onClicked.addListener(() => void port.send({ type: 'open' }).catch(() => null));

// Hello now without starting the program, and again every four minutes, well within the ten
// minutes after which the program shows the extension as not connected.
const HELLO_ALARM = 'vandu-hello';
ext.alarms.create(HELLO_ALARM, { periodInMinutes: 4 });
ext.alarms.onAlarm.addListener((alarm) => {
  if (alarm.name === HELLO_ALARM) void hello(false).catch(() => null);
});
void hello(false).catch(() => null);

(globalThis as { vandu?: unknown }).vandu = { menuClicked, hello, streams, trail, settings: () => settings };
