// The VS Code extension's bundled client (dist/extension.js as build.mjs
// makes it) loaded by Node with a stand-in for the editor's `vscode`
// module: activate() must start the server named by the setting
// diruderero.server.path through vscode-languageclient, initialize it with
// the debounce setting, and deactivate() must shut it down.
//   node vscode_client.cjs BUNDLE SERVER_PROGRAM LOG
// The server program is a wrapper that copies what the server reads to LOG.
"use strict";
const fs = require("fs");
const Module = require("module");

const [bundle, server, log] = process.argv.slice(2);
const settings = { path: server, debounceMilliseconds: 7 };

// Any other member of the editor's API: a callable that gives more of the
// same and a disposable; never a promise.
function anything(name) {
  return new Proxy(function () {}, {
    get(_, key) {
      if (key === "then") return undefined;
      if (key === "dispose") return () => {};
      if (key === Symbol.toPrimitive) return () => name;
      return anything(name + "." + String(key));
    },
    apply: () => anything(name + "()"),
    construct: () => anything("new " + name),
  });
}
const api = anything("vscode");
const workspace = new Proxy({}, {
  get(_, key) {
    if (key === "getConfiguration") return () => ({ get: (k, d) => settings[k] ?? d });
    if (key === "textDocuments") return [];
    if (key === "workspaceFolders") return undefined;
    return api.workspace[key];
  },
});
const vscode = new Proxy({}, {
  get(_, key) {
    if (key === "version") return "1.91.0";
    if (key === "workspace") return workspace;
    return api[key];
  },
});
const load = Module._load;
Module._load = function (request, ...rest) {
  return request === "vscode" ? vscode : load.call(this, request, ...rest);
};

function fail(what) {
  console.error("vscode_client: " + what);
  process.exit(1);
}

// The messages the server read, in order.
function methods() {
  const text = fs.existsSync(log) ? fs.readFileSync(log, "utf8") : "";
  return [...text.matchAll(/\r\n\r\n(\{.*?)(?=Content-Length|$)/gs)].map((m) => JSON.parse(m[1]));
}

const timer = setTimeout(() => fail("no answer in 20 s: " + JSON.stringify(methods())), 20000);
const ext = require(bundle);
if (typeof ext.activate !== "function" || typeof ext.deactivate !== "function") {
  fail("the bundle exports no activate and deactivate");
}
// The messages once `done(messages)` holds, or after `ms` (the wrapper
// copies what the server reads to LOG as it comes, a little later).
async function settled(done, ms = 10000) {
  const until = Date.now() + ms;
  let m = methods();
  while (!done(m) && Date.now() < until) {
    await new Promise((r) => setTimeout(r, 20));
    m = methods();
  }
  return m;
}

(async () => {
  await ext.activate({ subscriptions: [] });
  const init = (await settled((m) => m.some((x) => x.method === "initialize")))
    .find((m) => m.method === "initialize");
  if (!init) fail("the server was sent no initialize");
  if (init.params.initializationOptions?.debounceMilliseconds !== 7) {
    fail("initialization options: " + JSON.stringify(init.params.initializationOptions));
  }
  await ext.deactivate();
  const sent = (await settled((m) => m.length > 0 && m[m.length - 1].method === "exit"))
    .map((m) => m.method);
  if (!sent.includes("shutdown") || sent[sent.length - 1] !== "exit") {
    fail("the server was not shut down: " + JSON.stringify(sent));
  }
  clearTimeout(timer);
  console.log("vscode_client: the bundled client started and stopped diruderero-lsp");
})().catch((e) => fail(String(e && e.stack || e)));
