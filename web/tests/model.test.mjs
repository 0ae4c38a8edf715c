// The page's model under node: the same logs, pictures, lab figures and
// study results as the desktop programs give for the same settings.
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { loadModel, golden, trace, load, fields } from "./support.mjs";

const model = await loadModel();

// Pairs that between them meet every message of the log (transfers,
// waiting, read-outs, both packets on one input, none placed) and every
// rule of the packet encoding (spaces, "$" hexadecimal, too large, not a
// number, empty, out of range).
const PAIRS = [
  ["1,1,11", "2,5,8", 3],
  ["1,1,11", "2,5,8", undefined],
  ["0,0,11", "1,1,8", undefined],
  ["0,3,255", "4,3,0", 6],
  ["3,7,$FF", "4,2,$0f", undefined],
  ["-,1,11", "6, 3 ,???", 4],
  ["5,9,256", "2,-1,", 2],
  ["7,  6,0012", "-,5,8", undefined],
  ["2,7,$", "5,0,$100", 5],
  ["-,1,1", "-,2,2", 2],
];

test("the exercise's log is banyan-trace's, byte for byte", () => {
  for (const [a, b, cycles] of PAIRS) {
    const exercise = new model.Exercise();
    const A = fields(a), B = fields(b);
    exercise.build(A.input, model.encodePacket(A.output, A.info),
                   B.input, model.encodePacket(B.output, B.info));
    // As banyan-trace runs: N cycles, or until the network is empty, at
    // least one.
    let ran = 0;
    do {
      exercise.step();
      ++ran;
    } while (cycles === undefined ? exercise.holdsPacket() : ran < cycles);
    assert.equal(exercise.log(), trace(a, b, cycles), `--a ${a} --b ${b} --cycles ${cycles}`);
    exercise.delete();
  }
});

test("the scheme's picture is the desktop's, operation for operation", () => {
  const cases = [
    ["0,0,11", "1,1,8", 0, "scheme-blocked-cycle0.json"],
    ["0,0,11", "1,1,8", 2, "scheme-blocked-cycle2.json"],
    ["1,1,11", "2,5,8", 0, "scheme-default-cycle0.json"],
  ];
  for (const [a, b, cycles, file] of cases) {
    const exercise = new model.Exercise();
    const A = fields(a), B = fields(b);
    const pa = model.encodePacket(A.output, A.info), pb = model.encodePacket(B.output, B.info);
    exercise.build(A.input, pa, B.input, pb);
    for (let i = 0; i < cycles; ++i) exercise.step();
    assert.equal(exercise.picture(pa, pb, 34, 8), golden(file), file);
    exercise.delete();
  }
});

test("the lab's figures after a run are the desktop lab's", () => {
  const expected = golden("lab-figures.txt");
  const cases = [...expected.matchAll(/^# (\S+) (\d+)$/gm)];
  assert.ok(cases.length >= 4);
  let all = "";
  for (const [, settings, cycles] of cases) {
    const lab = new model.Lab();
    assert.equal(lab.change(settings), "");
    lab.step(Number(cycles));
    all += `# ${settings} ${cycles}\n` + lab.figures();
    lab.delete();
  }
  assert.equal(all, expected);
});

test("the lab's picture is the desktop's", () => {
  const lab = new model.Lab();
  assert.equal(lab.change("view=lab&stages=2&buffer=none&load=0"), "");
  lab.placeTyped("0 1 - -");
  lab.step(1);
  assert.equal(lab.picture(0, 0, 400, 300), golden("network-2-stages-lost.json"));
  lab.delete();
});

test("a study's table and CSV are banyan-load's for the same arguments", () => {
  const studies = [
    "--stages 3 --sweep 0.2:1:0.4 --cycles 20000 --seed 3 --engine reference",
    "--fabric crossbar-input --stages 4 --sweep 0.5:0.9:0.4 --cycles 10000 --engine reference",
    "--radix 4 --stages 2 --buffer 4 --load 0.7 --cycles 8000 --priority random --seed 11",
    "--stages 2,3 --buffer none,single --traffic hotspot:0.2 --load 0.6 --cycles 5000 --engine reference",
    "--stages 10 --sweep 0.5:1:0.5 --cycles 3000",
  ];
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "banyan-study-"));
  try {
    // In English, as banyan-load prints its table; the page's Russian
    // heading has a test of its own.
    for (const args of studies.map((a) => a + " --lang en")) {
      const plan = JSON.parse(model.studyPlan(args));
      assert.equal(plan.problem, undefined, `${args}: ${plan.problem}`);
      const records = [];
      plan.studies.forEach((_, s) => plan.loads.forEach((__, l) => {
        records.push(model.studyPoint(args, s, l));
      }));
      const report = JSON.parse(model.studyReport(args, records.join("\n")));
      const csv = path.join(dir, "study.csv");
      const table = load(args, csv);
      assert.equal(report.table, table, args);
      assert.equal(report.csv, fs.readFileSync(csv, "utf8"), args);
      assert.ok(report.chart.panels.length >= 2, "the charts have their panels");
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test("a study's arguments that are wrong say why, and files are refused", () => {
  for (const args of ["--stages 99", "--load 2", "--frobnicate", "--csv x.csv"]) {
    const plan = JSON.parse(model.studyPlan(args));
    assert.ok(plan.problem, `${args} is refused`);
  }
  assert.match(JSON.parse(model.studyPlan("--help")).message, /banyan-load/);
});

test("scenarios read back, and a malformed one says what is wrong", () => {
  const text = model.writeExerciseScenario("1", " 3 ", "$FF", "", "5", "8", 2);
  const s = JSON.parse(model.readScenario(text));
  assert.deepEqual([s.view, s.inputA, s.outputA, s.infoA, s.inputB, s.cycle],
                   ["exercise", "1", " 3 ", "$FF", "", 2]);
  const bad = JSON.parse(model.readScenario("view=lab&stages=9"));
  assert.match(bad.problem, /stages/);
});

// The inspector tells each packet pointed at as the desktop's build does,
// and a cycle stepped by hand is logged whatever the run records, as the
// same cycle run with the log on, leaving the recording as it was.
test("the lab's inspector and its step by hand are the desktop's", () => {
  const expected = golden("lab-inspector.txt").split("\n").filter((l) => l);
  const [, settings, cycles] = expected[0].match(/^# (\S+) (\d+)$/);
  const lab = new model.Lab();
  assert.equal(lab.change(settings), "");
  lab.step(Number(cycles));
  for (const line of expected.slice(1)) {
    const [, x, y, destination, text] = line.match(/^(\S+) (\S+) (\d+) (.*)$/);
    const told = JSON.parse(lab.packetAt(0, 0, 900, 500, Number(x), Number(y)));
    assert.equal(told.text, text, `at ${x},${y}`);
    assert.equal(told.destination, Number(destination), `at ${x},${y}`);
  }
  assert.deepEqual(JSON.parse(lab.packetAt(0, 0, 900, 500, 1, 1)), {}, "nothing in the corner");

  // The log is kept for networks up to 8 x 8.
  const small = "view=lab&stages=3&buffer=4&load=0.8&seed=3";
  const twin = new model.Lab();
  assert.equal(lab.change(small), "");
  assert.equal(twin.change(small), "");
  lab.step(20);
  twin.step(20);
  lab.recordEvents(false);
  twin.recordEvents(true);
  const byHand = lab.stepByHand();
  assert.match(byHand, /^\nЦикл 21: [^\n]*\nКЭ/);
  assert.equal(byHand, twin.step(1));
  assert.equal(lab.step(1), "", "the recording stays off");
  lab.delete();
  twin.delete();
});
