#!/usr/bin/env node
// node-unrar-js timing its own extraction in process, for bench_archive.
//   node unrar_loop.js PASSWORD ARCHIVE...
// Loads the archives and the unrar engine once; then, for every line read from standard input,
// extracts every entry of every archive from memory (the engine checks each CRC) and answers
// with one line: the nanoseconds that pass took and the bytes it extracted.
"use strict";
const fs = require("fs");
const readline = require("readline");
const unrar = require("node-unrar-js");

async function extractAll(archives, password, wasmBinary) {
  let bytes = 0;
  for (const data of archives) {
    const extractor = await unrar.createExtractorFromData({ data, password, wasmBinary });
    for (const file of extractor.extract().files) {
      if (file.extraction) bytes += file.extraction.length;
    }
  }
  return bytes;
}

async function main() {
  const [password, ...paths] = process.argv.slice(2);
  const archives = paths.map((p) => Uint8Array.from(fs.readFileSync(p)).buffer);
  const wasmBinary = fs.readFileSync(require.resolve("node-unrar-js/dist/js/unrar.wasm"));
  await extractAll(archives, password, wasmBinary);  // compiles the engine and warms it up
  const lines = readline.createInterface({ input: process.stdin });
  for await (const line of lines) {
    if (line === "") continue;
    const start = process.hrtime.bigint();
    const bytes = await extractAll(archives, password, wasmBinary);
    const elapsed = process.hrtime.bigint() - start;
    process.stdout.write(`${elapsed} ${bytes}\n`);
  }
}

main().catch((error) => {
  process.stderr.write(`unrar_loop.js: ${error.reason || ""} ${error.file || ""} ${error.message}\n`);
  process.exit(1);
});
