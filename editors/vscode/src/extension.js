// The language client of the DIRUDERERO extension: starts diruderero-lsp
// for the data files (prefix.trans.dat) and keeps it in step with the
// editor's buffers of the decks and of the property and head files they
// name. Written by hand; package.json beside it is made by
// diruderero-editor-files. build.mjs bundles this file with
// vscode-languageclient into dist/extension.js.
"use strict";

const vscode = require("vscode");
const { LanguageClient } = require("vscode-languageclient/node");

let client;

function serverOptions() {
  const config = vscode.workspace.getConfiguration("diruderero.server");
  // An executable without a transport talks over its standard streams.
  return { command: config.get("path", "diruderero-lsp") };
}

function clientOptions() {
  const config = vscode.workspace.getConfiguration("diruderero.server");
  return {
    documentSelector: [
      { scheme: "file", language: "diruderero" },
      // Property and head files: read from the editor while unsaved.
      { scheme: "file", pattern: "**/*.dat" },
    ],
    initializationOptions: {
      debounceMilliseconds: config.get("debounceMilliseconds", 30),
    },
  };
}

async function activate(context) {
  client = new LanguageClient("diruderero", "DIRUDERERO language server", serverOptions(),
                              clientOptions());
  context.subscriptions.push(client);
  await client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate, serverOptions, clientOptions };
