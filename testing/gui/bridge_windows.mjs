// The virtual windows of the test bridge, as pages in a browser: for every window the program
// opens (a frame {"window": "opened", label, route} on the control WebSocket) a page is opened at
// /index.html?bridge=ws&label=L&token=T#ROUTE, and closed again when the window closes. Dialogs
// take the answers queued with `queueDialog`.
//
//   const windows = await followWindows(browser, { url, token });
//   const main = await windows.page('main');
//   await windows.until((frame) => frame.window === 'opened' && frame.label === 'tools');
//   await windows.queueDialog('/picked/file');
//   await windows.close();
//
// The control connection is made from a page of the bridge's own origin (the server refuses any
// other); its frames reach Node through an exposed function.

// Debian's Chromium (VANDU_CHROMIUM elsewhere) through playwright-core, quiet and without a GPU.
export function launchBrowser(chromium) {
  return chromium.launch({
    executablePath: process.env.VANDU_CHROMIUM || '/usr/bin/chromium',
    args: [...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

export async function followWindows(browser, { url, token, onPage = () => {} }) {
  const context = await browser.newContext();
  const frames = [];
  const pages = new Map(); // label -> Promise<Page>
  const waiters = new Set();
  const answers = [];

  const wake = () => {
    for (const waiter of [...waiters]) waiter();
  };
  const pageAddress = (label, route) =>
    `${url}index.html?bridge=ws&label=${encodeURIComponent(label)}&token=${encodeURIComponent(token)}` +
    (route ? `#${route}` : '');

  const take = (frame) => {
    if (frame.ok !== undefined) {
      answers.push(frame);
    } else {
      frames.push(frame);
      // A window already open may be reported twice (the first list and its own change).
      if (frame.window === 'opened' && !pages.has(frame.label)) {
        pages.set(frame.label, (async () => {
          const page = await context.newPage();
          onPage(page, frame.label);
          await page.goto(pageAddress(frame.label, frame.route));
          return page;
        })());
      } else if (frame.window === 'closed' && pages.has(frame.label)) {
        const closing = pages.get(frame.label);
        pages.delete(frame.label);
        closing.then((page) => page.close()).catch(() => {});
      }
    }
    wake();
  };

  const control = await context.newPage();
  await control.exposeFunction('__vanduControl', (text) => take(JSON.parse(text)));
  await control.goto(`${url}control`); // any page of the origin: a 404 will do
  await control.evaluate((key) => new Promise((resolve, reject) => {
    const socket = new WebSocket(`ws://${location.host}/control?token=${encodeURIComponent(key)}`);
    window.__vanduSocket = socket;
    socket.addEventListener('message', (message) => window.__vanduControl(message.data));
    socket.addEventListener('open', () => resolve());
    socket.addEventListener('error', () => reject(new Error('the control connection was refused')));
  }), token);

  // Waits until `test` holds for a frame (or, with `answers`, for an answer), bounded.
  const until = (test, { limit = 60_000, list = frames } = {}) => new Promise((resolve, reject) => {
    const check = () => {
      const found = list.find(test);
      if (found === undefined) return false;
      waiters.delete(check);
      clearTimeout(timer);
      resolve(found);
      return true;
    };
    const timer = setTimeout(() => {
      waiters.delete(check);
      reject(new Error(`no such control frame within ${limit} ms; frames: ${JSON.stringify(frames)}`));
    }, limit);
    if (!check()) waiters.add(check);
  });

  return {
    frames,
    until,
    // The page of a window, once the window has been opened.
    async page(label, options) {
      await until((frame) => frame.window === 'opened' && frame.label === label, options);
      return pages.get(label);
    },
    // Queues the answer of the next dialog and waits until the program took it. Every frame the
    // program sent before has arrived by then.
    async queueDialog(answer) {
      const before = answers.length;
      await control.evaluate((value) => window.__vanduSocket.send(JSON.stringify({ dialog: value })), answer);
      const reply = await until((_, index) => index >= before, { list: answers });
      if (!reply.ok) throw new Error(reply.error);
    },
    async close() {
      await context.close();
    },
  };
}
