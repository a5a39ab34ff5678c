// The page bridge in both of its worlds, with a fake native side.
// Run: node platform/tests/bridge_test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import vm from "node:vm";

const source = readFileSync(new URL("../bridge/bridge.js", import.meta.url), "utf8");

// An element stand-in for mouse presses: dispatched on `document`, but
// reporting its own target.
class Press extends Event {
  constructor(target, props) {
    super("mousedown", { cancelable: true });
    this._target = target;
    Object.assign(this, props);
  }
  get target() {
    return this._target;
  }
}
const element = (attrs) => ({ hasAttribute: (name) => attrs.includes(name) });

// The engine's FocusEvent, as far as the bridge uses it.
class FocusEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.relatedTarget = init.relatedTarget ?? null;
  }
}

// The engine's legacy CustomEvent initialiser, as far as the bridge uses it:
// an event that is being dispatched cannot be initialised again.
class LegacyCustomEvent extends Event {
  #detail = null;
  constructor() {
    super("");
  }
  get detail() {
    return this.#detail;
  }
  initCustomEvent(type, bubbles, cancelable, detail) {
    if (this.eventPhase !== Event.NONE) return;
    this.initEvent(type, bubbles, cancelable);
    this.#detail = detail;
  }
}

// A page with the relay world, the page world and a scripted native side.
// `answer(cmd, args)` returns a value, throws (an error message), or returns a
// promise; every call is recorded. The native side answers with the value's
// JSON text, or with what `answer` returned when `raw` is set. `pageFirst`
// runs the page world's script before the relay's (the engine may do either).
function makePage(answer = () => null, { relay = true, raw = false, pageFirst = false } = {}) {
  const document = new EventTarget();
  document.createEvent = (kind) => {
    if (kind !== "CustomEvent") throw new Error("unsupported event kind " + kind);
    return new LegacyCustomEvent();
  };
  const calls = [];
  const relayWorld = vm.createContext({
    document,
    CustomEvent,
    FocusEvent,
    EventTarget,
    __nativeBridgeRole: "relay",
    webkit: {
      messageHandlers: {
        __native__: {
          postMessage(text) {
            const { cmd, args } = JSON.parse(text);
            calls.push({ cmd, args });
            return new Promise((resolve, reject) => {
              Promise.resolve()
                .then(() => answer(cmd, args))
                .then((v) => (raw ? v : JSON.stringify(v === undefined ? null : v)))
                .then(resolve, (message) => reject(new Error(message)));
            });
          },
        },
      },
    },
  });
  const pageWorld = vm.createContext({ document, CustomEvent, FocusEvent, EventTarget });
  if (pageFirst) vm.runInContext(source, pageWorld);
  if (relay) vm.runInContext(source, relayWorld);
  if (!pageFirst) vm.runInContext(source, pageWorld);
  const api = pageWorld.__native__;
  const deliver = (message) => relayWorld.__nativeRelayDeliver(JSON.stringify(message));
  return { document, api, calls, deliver, pageWorld, relayWorld };
}

// Values made in the page world have that world's prototypes.
const plain = (v) => JSON.parse(JSON.stringify(v));
const tick = () => new Promise((r) => setTimeout(r, 0));

test("invoke resolves with the native answer and sends args as an object", async () => {
  for (const pageFirst of [false, true]) {
    const page = makePage((cmd, args) => ({ cmd, args }), { pageFirst });
    assert.deepEqual(plain(await page.api.invoke("echo", { a: [1, "ü"] })), { cmd: "echo", args: { a: [1, "ü"] } });
    assert.deepEqual(plain(await page.api.invoke("bare")), { cmd: "bare", args: {} });
  }
  assert.equal(await makePage(() => undefined).api.invoke("nothing"), null);
});

test("an answer keeps its members in the order the native side wrote them", async () => {
  const page = makePage(() => '{"zeta":1,"alpha":{"yak":[{"b":1,"a":2}],"bee":null},"mid":"\\u00e7"}', {
    raw: true,
  });
  const value = await page.api.invoke("record");
  assert.deepEqual(Object.keys(value), ["zeta", "alpha", "mid"]);
  assert.deepEqual(Object.keys(value.alpha), ["yak", "bee"]);
  assert.deepEqual(Object.keys(value.alpha.yak[0]), ["b", "a"]);
  assert.equal(value.mid, "ç");
  assert.equal(await makePage(() => '"1.0.21"', { raw: true }).api.invoke("text"), "1.0.21");
});

test("an answer that is not JSON text rejects instead of resolving", async () => {
  for (const bad of ["{broken", "", 5, undefined]) {
    const page = makePage(() => bad, { raw: true });
    await assert.rejects(page.api.invoke("x"), (e) => e === "invalid answer from the native side", String(bad));
  }
});

test("a native refusal rejects with the error text itself", async () => {
  const page = makePage((cmd) => {
    throw `Command ${cmd} not allowed by ACL`;
  });
  await assert.rejects(page.api.invoke("secret"), (e) => e === "Command secret not allowed by ACL");
});

test("a message the engine refuses to post rejects with the engine's error", async () => {
  const page = makePage();
  const handler = page.relayWorld.webkit.messageHandlers.__native__;
  const post = handler.postMessage;
  handler.postMessage = () => {
    throw new Error("message too large");
  };
  await assert.rejects(page.api.invoke("x"), (e) => e === "message too large");
  // The next call goes through again.
  handler.postMessage = post;
  assert.equal(await page.api.invoke("y"), null);
});

test("calls that cannot be sent reject without reaching the native side", async () => {
  const page = makePage();
  const cyclic = {};
  cyclic.self = cyclic;
  for (const [cmd, args] of [["", {}], ["x", null], ["x", [1]], ["x", 3], ["x", cyclic]]) {
    await assert.rejects(page.api.invoke(cmd, args), (e) => typeof e === "string");
  }
  assert.equal(page.calls.length, 0);
  const lonely = makePage(() => 1, { relay: false });
  await assert.rejects(lonely.api.invoke("x"), (e) => e === "native bridge unavailable");
});

test("answers that come back out of order settle their own calls", async () => {
  const gates = {};
  const page = makePage((cmd) => new Promise((resolve) => (gates[cmd] = resolve)));
  const first = page.api.invoke("first");
  const second = page.api.invoke("second");
  await tick();
  gates.second("two");
  gates.first("one");
  assert.deepEqual(await Promise.all([first, second]), ["one", "two"]);
});

test("a channel in args serialises as its reference and gets messages in order", async () => {
  const page = makePage(() => null);
  const got = [];
  const channel = new page.api.Channel((m) => got.push(m));
  await page.api.invoke("count", { on: channel });
  const ref = page.calls[0].args.on;
  assert.match(ref, /^__CHANNEL__:\d+$/);
  const id = Number(ref.split(":")[1]);
  for (let i = 1; i <= 5; i++) page.deliver({ kind: "channel", id, message: { n: i } });
  page.deliver({ kind: "channel", id: id + 100, message: "elsewhere" });
  page.deliver({ kind: "other", id, message: "not a channel message" });
  page.relayWorld.__nativeRelayDeliver("{broken");
  assert.deepEqual(got.map((m) => m.n), [1, 2, 3, 4, 5]);
});

test("a message sent while another is being delivered arrives as well, in order", () => {
  const page = makePage();
  const got = [];
  const channel = new page.api.Channel((m) => {
    got.push(m);
    if (m === "first") page.deliver({ kind: "channel", id: channel.id, message: "inner" });
  });
  for (const message of ["before", "first", "last"]) page.deliver({ kind: "channel", id: channel.id, message });
  assert.deepEqual(got, ["before", "first", "inner", "last"]);
});

test("listen registers a channel, delivers the event envelope, and unlisten stops it", async () => {
  const page = makePage((cmd) => (cmd === "plugin:event|listen" ? 7 : null));
  const seen = [];
  const unlisten = await page.api.listen("hello", (e) => seen.push(e));
  const { cmd, args } = page.calls[0];
  assert.equal(cmd, "plugin:event|listen");
  assert.equal(args.event, "hello");
  const id = Number(args.handler.split(":")[1]);
  page.deliver({ kind: "channel", id, message: { event: "hello", id: 7, payload: { x: 1 } } });
  assert.deepEqual(plain(seen), [{ event: "hello", id: 7, payload: { x: 1 } }]);
  await unlisten();
  assert.deepEqual(page.calls[1], { cmd: "plugin:event|unlisten", args: { event: "hello", eventId: 7 } });
  page.deliver({ kind: "channel", id, message: { event: "hello", id: 7, payload: 2 } });
  assert.equal(seen.length, 1);
});

test("event, window and notification helpers send the framework commands", async () => {
  const page = makePage(() => null);
  const { api } = page;
  await api.emit("e", { p: 1 });
  await api.emitTo("main", "e", 2);
  await api.window.minimize();
  await api.window.toggleMaximize();
  await api.window.isMaximized();
  await api.window.close();
  await api.notification.isPermissionGranted();
  await api.notification.requestPermission();
  await api.notification.sendNotification({ title: "T", body: "B" });
  assert.deepEqual(
    page.calls.map((c) => [c.cmd, c.args]),
    [
      ["plugin:event|emit", { event: "e", payload: { p: 1 } }],
      ["plugin:event|emit_to", { target: "main", event: "e", payload: 2 }],
      ["plugin:window|minimize", {}],
      ["plugin:window|toggle_maximize", {}],
      ["plugin:window|is_maximized", {}],
      ["plugin:window|close", {}],
      ["plugin:notification|is_permission_granted", {}],
      ["plugin:notification|request_permission", {}],
      ["plugin:notification|notify", { options: { title: "T", body: "B" } }],
    ]);
});

test("presses on a drag region move or maximise the window; others do nothing", async () => {
  const page = makePage(() => null);
  const region = element(["data-drag-region"]);
  const button = element([]);
  const cases = [
    [region, { button: 0, detail: 1 }, "plugin:window|start_dragging"],
    [region, { button: 0, detail: 2 }, "plugin:window|internal_toggle_maximize"],
    [region, { button: 2, detail: 1 }, null],
    [button, { button: 0, detail: 1 }, null],
  ];
  for (const [target, props, expected] of cases) {
    page.calls.length = 0;
    page.document.dispatchEvent(new Press(target, props));
    await tick();
    assert.deepEqual(page.calls.map((c) => c.cmd), expected ? [expected] : [], JSON.stringify(props));
  }
});

test("the page world cannot reach the native handler and the api is frozen", () => {
  const page = makePage();
  assert.equal(page.pageWorld.webkit, undefined);
  assert.equal(page.pageWorld.__nativeRelayDeliver, undefined);
  assert.ok(Object.isFrozen(page.api));
  // Injecting twice keeps the first instance.
  vm.runInContext(source, page.pageWorld);
  assert.equal(page.pageWorld.__native__, page.api);
});

test("other page scripts neither see the traffic nor forge a reply or a message", async () => {
  for (const pageFirst of [false, true]) {
    const gates = [];
    const page = makePage(() => new Promise((resolve) => gates.push(resolve)), { pageFirst });
    const got = [];
    const channel = new page.api.Channel((m) => got.push(m));
    const seen = [];
    for (const type of ["__native__:call", "__native__:reply", "__native__:message", "__native__:line"])
      page.document.addEventListener(type, (e) => seen.push(type));
    const call = page.api.invoke("auth_get", { on: channel });
    await tick();
    assert.deepEqual(seen, []);
    // A script of the page asks for the line again and offers a line of its own.
    const own = new EventTarget();
    own.addEventListener("__native__:call", (e) => seen.push("call on the script's line"));
    page.document.dispatchEvent(new CustomEvent("__native__:hello"));
    page.document.dispatchEvent(new FocusEvent("__native__:line", { relatedTarget: own, cancelable: true }));
    page.document.dispatchEvent(new CustomEvent("__native__:reply", { detail: '1 ="forged"' }));
    page.document.dispatchEvent(new CustomEvent("__native__:message", {
      detail: JSON.stringify({ kind: "channel", id: channel.id, message: "forged" }),
    }));
    gates[0]("real");
    assert.equal(await call, "real", `pageFirst=${pageFirst}`);
    // The next call still reaches the relay, not the offered line.
    const next = page.api.invoke("next");
    await tick();
    gates[1](2);
    assert.equal(await next, 2);
    page.deliver({ kind: "channel", id: channel.id, message: "real" });
    assert.deepEqual(got, ["real"]);
    assert.deepEqual(seen, ["__native__:line", "__native__:reply", "__native__:message"], "only its own");
  }
});
