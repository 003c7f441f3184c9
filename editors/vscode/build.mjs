// Bundles the language client (src/extension.js) and vscode-languageclient
// into one file, dist/extension.js, which the extension's package.json
// names as its main: the installed extension needs no node_modules.
//   node build.mjs [--outfile=PATH]
import * as esbuild from "esbuild";

const outfile = process.argv.find((a) => a.startsWith("--outfile="))?.slice(10) ??
  "dist/extension.js";

await esbuild.build({
  entryPoints: ["src/extension.js"],
  bundle: true,
  platform: "node",
  target: "node18",
  format: "cjs",
  external: ["vscode"],  // the editor's own module
  outfile,
  logLevel: "warning",
});
