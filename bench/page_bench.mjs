// The page's benchmarks, printed as a section of docs/benchmarks.md: its
// size, its load time from 127.0.0.1 in Chromium, the lab's 64x64 frame in
// Chromium, and the study's engines in WebAssembly beside the native
// banyan-load on the same work, interleaved in one run.
// Usage: node bench/page_bench.mjs [RUNS]   (after scripts/web.sh --no-serve)
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(path.join(root, "web/tests/package.json"));
const { chromium } = require("playwright-core");
const web = path.join(root, "build/web");
const runs = Number(process.argv[2] || 5);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];

// Size: what a browser fetches for the page, compressed as a server sends it.
const gz = (name) => zlib.gzipSync(fs.readFileSync(path.join(web, name)), { level: 9 }).length;
const pageFiles = fs.readdirSync(web).filter((f) => /\.(js|wasm|html|css)$/.test(f) && f !== "banyan.html");
const served = pageFiles.reduce((sum, f) => sum + gz(f), 0);
const modelOnly = gz("banyan.wasm") + gz("banyan.js");
const single = gz("banyan.html");

// Load time: from the navigation's start to the page's views made, served
// from 127.0.0.1, in a fresh browser profile each time (nothing cached).
const server = spawn("python3", [path.join(root, "web/serve.py"), web, "0"], { stdio: ["ignore", "pipe", "inherit"] });
const url = await new Promise((resolve) => {
  let out = "";
  server.stdout.on("data", (c) => { out += c; if (out.includes("\n")) resolve(out.split("\n")[0].trim()); });
});
const chromiumPath = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
const loads = [];
let frame = null;
for (let i = 0; i < runs; ++i) {
  const browser = await chromium.launch({ executablePath: chromiumPath, args: ["--disable-gpu", "--disable-background-networking"] });
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(url);
  await page.waitForSelector("body[data-ready=true]");
  loads.push(await page.evaluate(() => window.banyan.readyAt));
  if (i === 0) {
    // The lab's 64x64 network under load 0.9 after 200 cycles: one frame's
    // picture made, handed over and drawn, with the chart.
    frame = await page.evaluate(() => {
      window.banyan.show("lab", true);
      const lab = window.banyan.views.lab;
      window.banyan.views.lab.open({ scenario: "view=lab&stages=6&load=0.9&cycle=200" });
      const times = [];
      for (let k = 0; k < 60; ++k) {
        const start = performance.now();
        lab.redraw();
        times.push(performance.now() - start);
      }
      times.sort((a, b) => a - b);
      return times[30];
    });
  }
  await browser.close();
}
server.kill();

// The study's engines: one load point of the same arguments, natively on one
// thread and in WebAssembly under node (Chromium's engine), taking turns.
const make = require(path.join(web, "banyan.js"));
const model = await make({ wasmBinary: fs.readFileSync(path.join(web, "banyan.wasm")) });
// The optimised build of the benchmarks, else the test build's.
const loadPath = process.env.BANYAN_LOAD ||
  [path.join(root, "build/bench/tools/load/banyan-load"), path.join(root, "build/test/tools/load/banyan-load")]
    .find((p) => fs.existsSync(p));
const work = [
  ["reference, 8 x 8", "--stages 3 --load 0.8 --cycles 400000 --warmup 1000 --engine reference"],
  ["reference, 64 x 64", "--stages 6 --load 0.8 --cycles 50000 --warmup 1000 --engine reference"],
  ["fast, 1024 x 1024", "--stages 10 --load 0.8 --cycles 20000 --warmup 1000 --engine fast"],
];
const engines = [];
for (const [name, args] of work) {
  const native = [], wasm = [];
  for (let i = 0; i < runs; ++i) {
    let start = process.hrtime.bigint();
    execFileSync(loadPath, [...args.split(" "), "--threads", "1", "--quiet"]);
    native.push(Number(process.hrtime.bigint() - start) / 1e6);
    start = process.hrtime.bigint();
    model.studyPoint(args, 0, 0);
    wasm.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  engines.push([name, args, median(native), median(wasm)]);
}

const kb = (bytes) => (bytes / 1024).toFixed(0);
console.log("## The page (median of " + runs + " runs)");
console.log();
const version = execFileSync(chromiumPath, ["--version"], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] })
  .trim().split(" ")[1];
console.log(`Chromium ${version} headless (software rendering), node ${process.version}, the page as \`scripts/web.sh\` builds it; native: \`${path.relative(root, loadPath)}\`.`);
console.log();
console.log("| what | measured | goal |");
console.log("|---|---|---|");
console.log(`| the model's wasm and script, gzip -9 | ${kb(modelOnly)} KiB | under 1 MB |`);
console.log(`| everything the served page fetches, gzip -9 | ${kb(served)} KiB | |`);
console.log(`| the single file \`banyan.html\`, gzip -9 | ${kb(single)} KiB | |`);
console.log(`| load from 127.0.0.1 to the views made (fresh profile) | ${median(loads).toFixed(0)} ms | under 1 s |`);
console.log(`| the lab's 64 × 64 frame: picture, hand-over, canvas and chart | ${frame.toFixed(1)} ms | a screen's frame, 16.7 ms |`);
console.log();
console.log("One load point on one thread, natively and in WebAssembly, taking turns (whole native process, so its start-up is in its time):");
console.log();
console.log("| work | native (ms) | WebAssembly (ms) | ratio | goal |");
console.log("|---|---|---|---|---|");
for (const [name, args, n, w] of engines) {
  console.log(`| ${name}: \`${args}\` | ${n.toFixed(0)} | ${w.toFixed(0)} | ${(w / n).toFixed(2)}× | ${name.startsWith("reference") ? "within 1.5×" : ""} |`);
}
