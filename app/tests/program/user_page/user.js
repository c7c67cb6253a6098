// The pages of the program tests that need a user at the windows: in place of the program's own
// pages, each window does what a user there would do, through the same commands.
//   main window:   every download the list gains is started (the Start button on the new rows),
//                  and so is every one that waits in the list when the page has come up (a link
//                  copied while the page was still loading was added before it listened).
//   batch window:  the batch it shows is looked up, and its title and number of links are put on
//                  the clipboard as "batch window: TITLE, N links", where the test reads them (the
//                  text holds no link, so the clipboard watcher adds nothing for it).
(() => {
  const bridge = window.__VANDU__;
  const invoke = (cmd, args = {}) => bridge.call({ cmd, args }).then((text) => JSON.parse(text));
  const route = location.hash.replace(/^#/, '');
  const batch = /^\/batch\/(.+)$/.exec(route);
  if (batch) {
    invoke('get_batch', { id: batch[1] }).then((found) => {
      const text = found ? `batch window: ${found.title}, ${found.entries.length} links` : 'batch window: no batch';
      return invoke('clipboard_write', { text });
    });
    return;
  }
  if (bridge.label !== 'main') return;
  const started = new Set();
  const start = (items) => {
    const ids = items.map((item) => item.id).filter((id) => !started.has(id));
    ids.forEach((id) => started.add(id));
    if (ids.length > 0) invoke('start_items', { ids });
  };
  bridge.listen('core', (event) => {
    if (event.type === 'itemsAdded') start(event.payload);
  });
  invoke('bootstrap').then((state) => start(state.items.filter((item) => item.status === 'idle')));
})();
