// In every page: tells the worker about link clicks made with a modifier held (the bypass key),
// collects the page's or the selection's links when asked, and shows the "Download with Vandu"
// button while the page plays a stream or is a page of a known video site.

import { ext, type PageMessage, type PageState, type WorkerMessage } from './api';
import type { BatchItem } from './protocol';

function linkOf(target: EventTarget | null): HTMLAnchorElement | null {
  const element = target instanceof Element ? target : null;
  const link = element?.closest('a[href]');
  return link instanceof HTMLAnchorElement ? link : null;
}

function noteClick(event: MouseEvent) {
  if (!event.altKey && !event.ctrlKey && !event.shiftKey) return;
  const link = linkOf(event.target);
  if (!link) return;
  const message: PageMessage = { kind: 'click', href: link.href, alt: event.altKey, ctrl: event.ctrlKey, shift: event.shiftKey };
  void ext.runtime.sendMessage(message).catch(() => undefined);
}
document.addEventListener('mousedown', noteClick, true);
document.addEventListener('click', noteClick, true);
document.addEventListener('auxclick', noteClick, true);

const usable = (href: string) => /^(https?|ftp|magnet):/i.test(href);

function linkItem(link: HTMLAnchorElement): BatchItem {
  const text = (link.textContent ?? '').trim().slice(0, 300);
  const filename = link.getAttribute('download') || undefined;
  return { url: link.href, text: text || undefined, filename, referrer: location.href };
}

function pageLinks(selectionOnly: boolean): BatchItem[] {
  const links = Array.from(document.querySelectorAll('a[href]')).filter((a): a is HTMLAnchorElement => a instanceof HTMLAnchorElement);
  const selection = window.getSelection();
  const chosen = selectionOnly && selection && selection.rangeCount > 0
    ? links.filter((a) => Array.from({ length: selection.rangeCount }, (_, i) => selection.getRangeAt(i)).some((r) => r.intersectsNode(a)))
    : links;
  const seen = new Set<string>();
  return chosen.filter((a) => usable(a.href) && !seen.has(a.href) && (seen.add(a.href), true)).map(linkItem);
}

// The button, in a shadow root of its own so that the page's styles leave it alone.
let button: HTMLButtonElement | null = null;
function showButton(streamsSeen: boolean) {
  if (button || window.top !== window) return;
  const host = document.createElement('div');
  host.setAttribute('data-vandu-button', '');
  const root = host.attachShadow({ mode: 'open' });
  const style = document.createElement('style');
  style.textContent = `button{position:fixed;top:12px;right:12px;z-index:2147483647;font:600 13px system-ui,sans-serif;
    color:#fff;background:#4f46e5;border:0;border-radius:8px;padding:8px 12px;box-shadow:0 4px 14px rgba(0,0,0,.3);cursor:pointer}
    button:hover{background:#4338ca}`;
  button = document.createElement('button');
  button.type = 'button';
  button.textContent = 'Download with Vandu';
  button.addEventListener('click', () => {
    const message: PageMessage = streamsSeen ? { kind: 'sendStreams', title: document.title } : { kind: 'sendVideoPage', title: document.title };
    void ext.runtime.sendMessage(message).catch(() => undefined);
  });
  root.append(style, button);
  (document.body ?? document.documentElement).append(host);
}

ext.runtime.onMessage.addListener((message: WorkerMessage, _sender, respond) => {
  if (message.kind === 'links') {
    respond(pageLinks(message.selectionOnly));
    return false;
  }
  if (message.kind === 'streams' && message.show && message.count > 0) showButton(true);
  return false;
});

const ask: PageMessage = { kind: 'pageState' };
void ext.runtime
  .sendMessage(ask)
  .then((state: PageState | undefined) => {
    if (!state || !state.showVideoButton) return;
    if (state.streams > 0) showButton(true);
    else if (state.videoSite) showButton(false);
  })
  .catch(() => undefined);
