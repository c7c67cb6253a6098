// The test drives this worker: it evaluates `send(message)` here and reads the host's reply.
self.send = (message) => chrome.runtime.sendNativeMessage("com.quorvale.vandu", message);
