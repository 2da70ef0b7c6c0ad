#!/usr/bin/env node
// An independent RAR reader for the tests: the unrar engine built for Node.js.
//   node unrar.js t ARCHIVE        extracts every entry in memory (CRC checked); exit 0 when all are good
//   node unrar.js x ARCHIVE DIR    extracts every entry into DIR
//   node unrar.js l ARCHIVE        lists the entries: name, size, method, flags
"use strict";
const fs = require("fs");
const path = require("path");
const unrar = require("node-unrar-js");

async function main() {
  const [command, archive, target] = process.argv.slice(2);
  if (!["t", "x", "l"].includes(command) || !archive || (command === "x" && !target)) {
    process.stderr.write("usage: unrar.js t|l ARCHIVE | unrar.js x ARCHIVE DIR\n");
    return 2;
  }
  const data = Uint8Array.from(fs.readFileSync(archive)).buffer;
  const extractor = await unrar.createExtractorFromData({ data });
  if (command === "l") {
    for (const h of extractor.getFileList().fileHeaders)
      process.stdout.write(`${h.name}\t${h.unpSize}\t${h.method}\t${h.flags.directory ? "dir" : "file"}` +
                           `${h.flags.solid ? "\tsolid" : ""}\n`);
    return 0;
  }
  let count = 0;
  for (const file of extractor.extract().files) {
    const header = file.fileHeader;
    // The engine names entries with the host's separator; the archive's own is '\'.
    const name = header.name.split(/[\\/]/).join(path.sep);
    if (command === "x") {
      const out = path.join(target, name);
      if (header.flags.directory) {
        fs.mkdirSync(out, { recursive: true });
      } else {
        fs.mkdirSync(path.dirname(out), { recursive: true });
        fs.writeFileSync(out, file.extraction);
      }
    }
    ++count;
  }
  process.stdout.write(`${count} entries OK\n`);
  return 0;
}

main().then((code) => process.exit(code), (error) => {
  process.stderr.write(`unrar.js: ${error.reason || ""} ${error.file || ""} ${error.message}\n`);
  process.exit(1);
});
