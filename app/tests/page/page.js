// The page's own script, loaded from vandu://app/ (or from the test bridge): it runs. The page
// never shows its window. It also holds the tests' tiny command client:
//   invoke(cmd, args) -> a promise of the reply's value; it rejects with the error text.
// In a window the host gives window.__VANDU__ and the handler "vandu"; with ?bridge=ws&label=L&token=T
// the client installs window.__VANDU__ itself and talks to the test bridge's WebSocket.
window.pageScriptRan = true;

(() => {
  const params = new URLSearchParams(location.search);
  const errorText = (e) => (e && e.message !== undefined ? e.message : String(e));

  if (params.get('bridge') !== 'ws') {
    window.invoke = (cmd, args = {}) =>
      window.__VANDU__.call({ cmd, args }).then(
        (text) => JSON.parse(text),
        (e) => { throw errorText(e); });
    return;
  }

  const handlers = new Map();
  window.__VANDU__ = Object.freeze({
    label: params.get('label'),
    listen(event, handler) {
      const entry = { handler };
      if (!handlers.has(event)) handlers.set(event, []);
      handlers.get(event).push(entry);
      return () => {
        const list = handlers.get(event);
        const at = list ? list.indexOf(entry) : -1;
        if (at >= 0) list.splice(at, 1);
      };
    },
    __emit(name, payloadText) {
      const list = handlers.get(name);
      if (!list || list.length === 0) return;
      const payload = JSON.parse(payloadText);
      for (const entry of list.slice()) {
        try { entry.handler(payload); } catch (error) { console.error(error); }
      }
    },
  });

  const socket = new WebSocket(`ws://${location.host}/bridge?label=${encodeURIComponent(params.get('label'))}` +
                               `&token=${encodeURIComponent(params.get('token'))}`);
  const opened = new Promise((resolve, reject) => {
    socket.addEventListener('open', resolve);
    socket.addEventListener('close', () => reject('the test bridge closed'));
  });
  const pending = new Map();
  let nextId = 1;
  socket.addEventListener('message', (message) => {
    const frame = JSON.parse(message.data);
    if (frame.event !== undefined) {
      window.__VANDU__.__emit(frame.event, JSON.stringify(frame.payload));
      return;
    }
    const call = pending.get(frame.id);
    if (!call) return;
    pending.delete(frame.id);
    if (frame.ok) call.resolve(frame.value); else call.reject(frame.error);
  });
  window.bridgeOpen = opened;
  window.invoke = (cmd, args = {}) =>
    opened.then(() => new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      socket.send(JSON.stringify({ id, cmd, args }));
    }));
})();
