// The page bridge: injected at document start into the top frame of every page
// served by the program's own scheme ("<scheme>://localhost/*"), never into
// other pages or frames.
//
// It runs twice per page, once in each script world:
//   relay  an isolated world (globalThis.__nativeBridgeRole === "relay"). Only
//          this world can reach the native message handler, so a page of
//          another origin (an iframe, say) can never send a command.
//   page   the page's own world. Defines window.__native__ (below).
// The two worlds share only the DOM. At document start, before any page
// script, the relay hands the page bridge a private line (an EventTarget of
// its own, never in the document); calls, replies and messages then travel
// as CustomEvents on that line, whose `detail` is always text, so the relay
// routes them without parsing or re-encoding. Other page scripts can neither
// see that traffic nor forge a reply.
//
// window.__native__
//   invoke(cmd, args = {}) -> Promise
//       args must be a plain JSON object. Resolves with the command's answer.
//       Rejects with the native error text itself (a string, not an Error),
//       e.g. "Command x not allowed by ACL".
//   Channel: new Channel(onmessage?) has `id`, `onmessage`, and serialises
//       (JSON.stringify) as "__CHANNEL__:<id>". Pass it inside invoke args;
//       its messages reach `onmessage` in the order the native side sent them.
//   listen(event, handler) -> Promise<unlisten()>
//       invokes "plugin:event|listen" {event, handler: "__CHANNEL__:<id>"},
//       which answers the event id; handler receives {event, id, payload}.
//       unlisten() invokes "plugin:event|unlisten" {event, eventId}.
//   emit(event, payload)            -> "plugin:event|emit" {event, payload}
//   emitTo(target, event, payload)  -> "plugin:event|emit_to" {target, event, payload}
//   window.minimize() / toggleMaximize() / isMaximized() / close() /
//       startDragging()             -> "plugin:window|<command>"
//   window.onResized(handler)       -> listen("native://resize"); payload
//       {width, height}: the window's new inner size in physical pixels.
//   notification.isPermissionGranted() -> "plugin:notification|is_permission_granted"
//   notification.requestPermission()   -> "plugin:notification|request_permission"
//   notification.sendNotification({title, body})
//                                      -> "plugin:notification|notify" {options}
//   Drag regions: a left mouse press on an element that itself carries the
//   attribute `data-drag-region` starts moving the window
//   ("plugin:window|start_dragging"); a double press toggles maximising
//   ("plugin:window|internal_toggle_maximize"). Children do not inherit it.
//
// Wire (between the worlds, then to the native side):
//   relay -> page  "__native__:line"    on `document`, a FocusEvent whose
//                                         relatedTarget is the line; taken (cancelled)
//                                         once, by the first page bridge, then never
//                                         offered again. The page bridge asks with
//                                         "__native__:hello" when it starts second.
//   page -> relay  "__native__:call"    <id> {"cmd":..., "args":{...}}  (cancelled by
//                                         the relay when it takes the call)
//   relay -> native postMessage('{"cmd":..., "args":{...}}'), the page's text as it
//                                         is, answered with the value's JSON text or
//                                         an error message
//   relay -> page  "__native__:reply"   <id> =<the value's JSON text> | <id> !<error
//                                         text>; parsed by the page only, so that a
//                                         record keeps its member order
//   native -> page "__native__:message" {kind: "channel", id, message}
(function () {
  "use strict";
  var LINE = "__native__:line";
  var HELLO = "__native__:hello";
  var CALL = "__native__:call";
  var REPLY = "__native__:reply";
  var MESSAGE = "__native__:message";
  var doc = globalThis.document;
  if (!doc) return;

  // Returns false when a listener cancelled the event.
  function send(target, name, text, cancelable) {
    return target.dispatchEvent(new CustomEvent(name, { detail: text, cancelable: !!cancelable }));
  }

  // The same on the private line, where no other script can hold an event:
  // one event of each kind is made once and initialised afresh for each use,
  // as a new event (and its wrapper in the other world) costs more than the
  // rest of a small call. One still being dispatched is never re-used (a send
  // from inside a listener gets a new one), and the text is held here until
  // the next send of its kind, so the event never keeps the only reference.
  var lineEvents = {};
  function sendOnLine(name, text, cancelable) {
    var slot = lineEvents[name] || (lineEvents[name] = { event: null, text: "" });
    var event = slot.event || doc.createEvent("CustomEvent");
    slot.event = null;
    slot.text = text;
    event.initCustomEvent(name, false, !!cancelable, text);
    var result = line.dispatchEvent(event);
    slot.event = event;
    return result;
  }

  function parse(text) {
    if (typeof text !== "string") return undefined;
    try {
      return JSON.parse(text);
    } catch (_) {
      return undefined;
    }
  }

  // "<id> <JSON text>" -> [id, text]; null when it has no such head.
  function split(detail) {
    if (typeof detail !== "string") return null;
    var space = detail.indexOf(" ");
    var id = space > 0 ? Number(detail.slice(0, space)) : NaN;
    return Number.isSafeInteger(id) && id > 0 ? [id, detail.slice(space + 1)] : null;
  }

  if (globalThis.__nativeBridgeRole === "relay") {
    var handlers = globalThis.webkit && globalThis.webkit.messageHandlers;
    var native = handlers && handlers.__native__;
    if (!native || globalThis.__nativeRelayDeliver) return;
    var line = new EventTarget();
    // Offered until the page bridge takes it, whichever of the two starts first.
    var offer = function () {
      if (!doc.dispatchEvent(new FocusEvent(LINE, { relatedTarget: line, cancelable: true })))
        doc.removeEventListener(HELLO, offer);
    };
    doc.addEventListener(HELLO, offer);
    offer();
    var message = function (err) {
      return err && typeof err.message === "string" ? err.message : String(err);
    };
    line.addEventListener(CALL, function (e) {
      var call = split(e.detail);
      if (!call) return;
      e.preventDefault();  // tells the page the call was taken
      var head = call[0] + " ";
      // Posted at once (no microtask first); a throw becomes the rejection.
      var sent;
      try {
        sent = native.postMessage(call[1]);
      } catch (err) {
        return sendOnLine(REPLY, head + "!" + message(err));
      }
      // The value's JSON text goes on unparsed: the page's one parse checks it.
      Promise.resolve(sent).then(
        function (text) {
          sendOnLine(REPLY, head + (typeof text === "string"
            ? "=" + text : "!invalid answer from the native side"));
        },
        function (err) {
          sendOnLine(REPLY, head + "!" + message(err));
        });
    });
    // The native side calls this with the JSON text of one message.
    globalThis.__nativeRelayDeliver = function (text) {
      if (typeof text === "string") sendOnLine(MESSAGE, text);
    };
    return;
  }

  if (globalThis.__native__) return;
  var pending = new Map();
  var channels = new Map();
  var nextCall = 1;
  var nextChannel = 1;
  var line = null;

  function onReply(e) {
    var framed = split(e.detail);
    if (!framed || !pending.has(framed[0])) return;
    var p = pending.get(framed[0]);
    pending.delete(framed[0]);
    var text = framed[1];
    if (text.charAt(0) === "!") return p.reject(text.slice(1));
    var value = text.charAt(0) === "=" ? parse(text.slice(1)) : undefined;
    if (value === undefined) p.reject("invalid answer from the native side");
    else p.resolve(value);
  }

  function onMessage(e) {
    var m = parse(e.detail);
    if (!m || m.kind !== "channel") return;
    var channel = channels.get(m.id);
    if (channel && typeof channel.onmessage === "function") channel.onmessage(m.message);
  }

  // The first line offered is the relay's: this runs before any page script.
  function takeLine(e) {
    var offered = e.relatedTarget;
    if (line || !offered || typeof offered.dispatchEvent !== "function") return;
    line = offered;
    e.preventDefault();
    doc.removeEventListener(LINE, takeLine);
    line.addEventListener(REPLY, onReply);
    line.addEventListener(MESSAGE, onMessage);
  }
  doc.addEventListener(LINE, takeLine);
  send(doc, HELLO, "");

  function Channel(onmessage) {
    this.id = nextChannel++;
    this.onmessage = onmessage;
    channels.set(this.id, this);
  }
  Channel.prototype.toJSON = function () {
    return "__CHANNEL__:" + this.id;
  };

  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      if (typeof cmd !== "string" || cmd === "") return reject("invalid command name");
      if (args === undefined) args = {};
      if (args === null || typeof args !== "object" || Array.isArray(args))
        return reject("invalid args for command " + cmd + ": expected an object");
      var id = nextCall++;
      var text;
      try {
        text = JSON.stringify({ cmd: cmd, args: args });
      } catch (err) {
        return reject("invalid args for command " + cmd + ": " + (err && err.message));
      }
      pending.set(id, { resolve: resolve, reject: reject });
      if (!line || sendOnLine(CALL, id + " " + text, true)) {
        // Nobody took the call: this page has no native side.
        pending.delete(id);
        reject("native bridge unavailable");
      }
    });
  }

  function listen(event, handler) {
    var channel = new Channel(function (message) {
      handler(message);
    });
    return invoke("plugin:event|listen", { event: event, handler: channel }).then(
      function (eventId) {
        return function unlisten() {
          channels.delete(channel.id);
          return invoke("plugin:event|unlisten", { event: event, eventId: eventId });
        };
      },
      function (err) {
        channels.delete(channel.id);
        throw err;
      });
  }

  function windowCommand(name) {
    return function () {
      return invoke("plugin:window|" + name);
    };
  }

  doc.addEventListener("mousedown", function (e) {
    var target = e.target;
    if (e.button !== 0 || !target || typeof target.hasAttribute !== "function") return;
    if (!target.hasAttribute("data-drag-region")) return;
    e.preventDefault();
    var cmd = e.detail === 2 ? "internal_toggle_maximize" : "start_dragging";
    invoke("plugin:window|" + cmd).catch(function () {});
  });

  var api = {
    invoke: invoke,
    Channel: Channel,
    listen: listen,
    emit: function (event, payload) {
      return invoke("plugin:event|emit", { event: event, payload: payload });
    },
    emitTo: function (target, event, payload) {
      return invoke("plugin:event|emit_to", { target: target, event: event, payload: payload });
    },
    window: {
      minimize: windowCommand("minimize"),
      toggleMaximize: windowCommand("toggle_maximize"),
      isMaximized: windowCommand("is_maximized"),
      close: windowCommand("close"),
      startDragging: windowCommand("start_dragging"),
      onResized: function (handler) {
        return listen("native://resize", handler);
      },
    },
    notification: {
      isPermissionGranted: function () {
        return invoke("plugin:notification|is_permission_granted");
      },
      requestPermission: function () {
        return invoke("plugin:notification|request_permission");
      },
      sendNotification: function (options) {
        return invoke("plugin:notification|notify", { options: options });
      },
    },
  };
  Object.freeze(api.window);
  Object.freeze(api.notification);
  Object.defineProperty(globalThis, "__native__", { value: Object.freeze(api), enumerable: false });
})();
