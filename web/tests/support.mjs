// What the page's tests share: where the built page and the native programs
// are, the wasm model loaded under node, and the native programs run.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");
export const webDir = process.env.BANYAN_WEB_DIR || path.join(root, "build/web");
const nativeDir = process.env.BANYAN_NATIVE_DIR || path.join(root, "build/test");
export const tracePath = path.join(nativeDir, "tools/trace/banyan-trace");
export const loadPath = path.join(nativeDir, "tools/load/banyan-load");

export async function loadModel() {
  const require = createRequire(import.meta.url);
  const make = require(path.join(webDir, "banyan.js"));
  return make({ wasmBinary: fs.readFileSync(path.join(webDir, "banyan.wasm")) });
}

export function golden(name) {
  return fs.readFileSync(path.join(root, "tests/golden", name), "utf8");
}

// banyan-trace's whole output for packets given as IN,OUT,INFO.
export function trace(a, b, cycles) {
  const args = ["--a", a, "--b", b];
  if (cycles !== undefined) args.push("--cycles", String(cycles));
  return execFileSync(tracePath, args, { encoding: "utf8" });
}

export function load(args, csvPath) {
  const all = args.split(/\s+/).filter(Boolean);
  if (csvPath) all.push("--csv", csvPath);
  return execFileSync(loadPath, all, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
}

// The fields of IN,OUT,INFO, with '-' for no input, as the page's boxes hold
// them: the input index, and the packet the two texts encode.
export function fields(packet) {
  const [input, output, ...info] = packet.split(",");
  return { input: input === "-" ? -1 : Number(input), output, info: info.join(",") };
}
