// The page in Debian's Chromium, as a student opens it: served from
// 127.0.0.1 and as the single file from disk. Fills the packets by
// keyboard, builds and steps, reads the log against banyan-trace, looks at
// the scheme's pixels, opens links, runs the lab, and checks that every
// control has a name and the page fits a phone. Any page error fails.
import nodeTest from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import { root, webDir, trace, load, loadModel, golden } from "./support.mjs";

// Every page test has a time limit, so that one that stalls fails alone
// rather than holding up the suite.
const kTestTimeout = 240000;
function test(name, options, fn) {
  if (typeof options === "function") return nodeTest(name, { timeout: kTestTimeout }, options);
  return nodeTest(name, { timeout: kTestTimeout, ...options }, fn);
}

function chromiumPath() {
  if (process.env.BANYAN_CHROMIUM) return process.env.BANYAN_CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"],
                      { encoding: "utf8" }).trim();
}

// The page served on 127.0.0.1 by the project's own server: its address is
// the first line it prints.
function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(root, "web/serve.py"), webDir, "0"],
                         { stdio: ["ignore", "pipe", "inherit"] });
    server.on("error", reject);
    server.on("exit", (code) => reject(new Error(`the server ended with ${code}`)));
    server.stdout.setEncoding("utf8");
    let out = "";
    server.stdout.on("data", (chunk) => {
      out += chunk;
      const line = out.split("\n")[0];
      if (out.includes("\n")) resolve({ server, url: line.trim() });
    });
  });
}

const browser = await chromium.launch({
  executablePath: chromiumPath(),
  args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update",
         "--disable-sync", "--no-first-run"],
});
const { server, url: servedUrl } = await serve();
const surfaces = {
  served: servedUrl,
  file: pathToFileURL(path.join(webDir, "banyan.html")).href,
};
const model = await loadModel();
const texts = JSON.parse(model.texts());

nodeTest.after(async () => {
  await browser.close();
  server.removeAllListeners("exit");
  server.kill();
});

async function open(url, viewport = { width: 1400, height: 900 }) {
  const page = await browser.newPage({ viewport });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  await page.goto(url);
  await page.waitForSelector("body[data-ready=true]");
  return { page, errors };
}

// How many pixels of the lab's picture are of the colour [r, g, b].
function pixelsOf(page, colour) {
  return page.evaluate(([r, g, b]) => {
    const c = document.querySelector("#lab-network");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) n += d[i] === r && d[i + 1] === g && d[i + 2] === b;
    return n;
  }, colour);
}
const PALE = [215, 215, 215];
const FOCUS_FRAME = [0, 90, 200];

async function close({ page, errors }) {
  await page.close();
  assert.deepEqual(errors, [], "the page met no error");
}

// The colour of the screenshot's pixel at a point of the scheme, decoded by
// the browser itself from the PNG it took.
async function screenshotPixels(page, points) {
  const canvas = page.locator("#ex-scheme");
  const png = (await canvas.screenshot()).toString("base64");
  return page.evaluate(async ({ png, points }) => {
    const image = new Image();
    image.src = "data:image/png;base64," + png;
    await image.decode();
    const c = document.createElement("canvas");
    c.width = image.width;
    c.height = image.height;
    const ctx = c.getContext("2d");
    ctx.drawImage(image, 0, 0);
    const ratio = image.width / document.querySelector("#ex-scheme").getBoundingClientRect().width;
    // The pixels around the point, for the wire's edges may fall between
    // two rows of the screen.
    const at = (p) => {
      const d = ctx.getImageData(Math.floor(p.x * ratio) - 1, Math.floor(p.y * ratio) - 1, 3, 3).data;
      const around = [];
      for (let i = 0; i < d.length; i += 4) around.push([d[i], d[i + 1], d[i + 2]]);
      return around;
    };
    const all = ctx.getImageData(0, 0, c.width, c.height).data;
    let inked = 0;
    for (let i = 0; i < all.length; i += 4) if (all[i] + all[i + 1] + all[i + 2] < 600) ++inked;
    return { colours: points.map(at), inkedShare: inked / (all.length / 4) };
  }, { png, points });
}

for (const [surface, url] of Object.entries(surfaces)) {
  test(`${surface}: packets filled by keyboard, built and stepped, log as banyan-trace's`, async () => {
    const session = await open(url);
    const { page } = session;
    const typeInto = async (id, text) => {
      await page.keyboard.press("Tab");
      assert.equal(await page.evaluate(() => document.activeElement.id), id);
      if (text !== undefined) {
        await page.keyboard.press("Control+A");
        await page.keyboard.type(text);
      }
    };
    // The window's focus order: outputs, information, packets, inputs,
    // then the two buttons.
    await typeInto("ex-A-output", "3");
    await typeInto("ex-B-output", "2");
    await typeInto("ex-A-info", "255");
    await typeInto("ex-B-info", "$0f");
    await typeInto("ex-A-packet");
    await typeInto("ex-B-packet");
    await typeInto("ex-A-input", "0");
    await typeInto("ex-B-input", "1");
    await typeInto("ex-build");
    await page.keyboard.press("Enter");
    await typeInto("ex-step");
    for (let i = 0; i < 3; ++i) await page.keyboard.press("Enter");
    assert.equal(await page.inputValue("#ex-A-packet"), model.encodePacket("3", "255"));
    assert.equal(await page.inputValue("#ex-B-packet"), model.encodePacket("2", "$0f"));
    assert.equal(await page.inputValue("#ex-log"), trace("0,3,255", "1,2,$0f", 3));
    await close(session);
  });

  // The exercise's input rules as the window has them, met by keyboard and
  // mouse: the spinner's steps from any text, the arrow keys in an input
  // box, the two inputs excluding each other, a link made before a build.
  test(`${surface}: the exercise's fields follow the window's input rules`, async () => {
    const session = await open(url);
    const { page } = session;
    const spinner = async (letter, text, arrow) => {
      await page.fill(`#ex-${letter}-output`, text);
      await page.click(`#ex-${letter}-output ~ .spinner .spin >> nth=${arrow === "up" ? 1 : 0}`);
      return page.inputValue(`#ex-${letter}-output`);
    };
    // Each step from the window's own rule, its last position carried.
    let position = 1;
    for (const [text, arrow] of [["-2147483648", "up"], ["2147483648", "up"], [" 6 ", "up"],
                                 ["99", "down"], ["abc", "down"], ["+-3", "up"]]) {
      position = model.stepOutputSpinner(text, position, arrow === "up" ? 1 : -1);
      assert.equal(await spinner("A", text, arrow), String(position), `${text} ${arrow}`);
    }
    assert.equal(await spinner("B", "-2147483648", "up"), "1", "as the window steps it");
    await page.fill("#ex-A-output", "12");
    await page.focus("#ex-A-output");
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.inputValue("#ex-A-output"), "6", "Down from a number out of range");
    // An input box: Up and Down step its items, Backspace empties it, and
    // the other packet's box gives up the input taken.
    await page.focus("#ex-A-input");
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.inputValue("#ex-A-input"), "2");
    assert.equal(await page.inputValue("#ex-B-input"), "", "B gave input 2 up");
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("ArrowUp");
    assert.equal(await page.inputValue("#ex-A-input"), "0");
    await page.keyboard.press("Backspace");
    assert.equal(await page.inputValue("#ex-A-input"), "");
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.inputValue("#ex-A-input"), "0", "an empty box steps to its first item");
    await page.focus("#ex-B-input");
    await page.keyboard.type("0");
    assert.equal(await page.inputValue("#ex-B-input"), "0");
    assert.equal(await page.inputValue("#ex-A-input"), "", "A gave input 0 up");
    // A touch keyboard sends a character as input, with no key press: typed
    // after the digit shown, it chooses its item as the key would, and a
    // deletion empties the box.
    await page.focus("#ex-A-input");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.inputValue("#ex-A-input"), "1");
    await page.keyboard.press("End");
    await page.keyboard.insertText("5");
    assert.equal(await page.inputValue("#ex-A-input"), "5", "typed after the 1 shown");
    await page.keyboard.insertText("9");
    assert.equal(await page.inputValue("#ex-A-input"), "5", "9 names no input");
    await page.keyboard.press("End");
    await page.evaluate(() => document.execCommand("delete"));
    assert.equal(await page.inputValue("#ex-A-input"), "", "a deletion empties it");
    // The drop-down lists the eight inputs; one picked is chosen, and the
    // other packet's box gives it up.
    await page.fill("#ex-B-input", "");
    await page.focus("#ex-B-input");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.inputValue("#ex-B-input"), "1");
    await page.click("#ex-A-input ~ .drop");
    assert.equal(await page.getAttribute("#ex-A-input", "aria-expanded"), "true");
    assert.equal(await page.locator("#ex-A-inputs [role=option]").count(), 8);
    await page.click("#ex-A-inputs [data-item='1']");
    assert.equal(await page.inputValue("#ex-A-input"), "1");
    assert.equal(await page.inputValue("#ex-B-input"), "", "B gave input 1 up");
    assert.equal(await page.isVisible("#ex-A-inputs"), false, "the list closes");
    await page.keyboard.press("Alt+ArrowDown");
    assert.equal(await page.isVisible("#ex-A-inputs"), true, "Alt+Down opens it");
    await page.keyboard.press("Escape");
    assert.equal(await page.isVisible("#ex-A-inputs"), false, "Escape closes it");
    // A link made before any build opens the fields, not a built scheme.
    const link = await page.evaluate(() => window.banyan.views.exercise.scenario());
    assert.ok(!/cycle=/.test(link), link);
    const opened = await open(url + "#" + link);
    assert.equal(await opened.page.inputValue("#ex-A-output"), "6");
    assert.equal(await opened.page.inputValue("#ex-log"), "", "nothing was built");
    await close(opened);
    await close(session);
  });

  test(`${surface}: the screenshot shows the scheme, its wires where the model says`, async () => {
    const session = await open(url);
    const { page } = session;
    await page.click("#ex-build");
    // Where the picture puts packet A's stub (green), packet B's (blue) and
    // the first element's box edge (black), and a point of white between.
    const points = await page.evaluate(() => {
      const ex = window.banyan.views.exercise;
      const ops = ex.picture();
      const middle = (colour) => {
        const line = ops.find((o) => o.op === "line" && o.stroke === colour && o.width === 2);
        // A 2-px line covers the row before its own too: its middle is at y.
        return ex.canvasPoint((line.x1 + line.x2) / 2, line.y1);
      };
      const box = ops.find((o) => o.op === "box");
      return [middle("#008000"), middle("#0000ff"),
              ex.canvasPoint(box.x, box.y + box.h / 2), ex.canvasPoint(box.x + box.w / 2, box.y + 8)];
    });
    const { colours, inkedShare } = await screenshotPixels(page, points);
    // Some pixel of the nine around the point has the colour.
    const near = (around, expected) =>
      around.some((rgb) => rgb.every((v, i) => Math.abs(v - expected[i]) <= 40));
    assert.ok(near(colours[0], [0, 128, 0]), `packet A's wire is green: ${JSON.stringify(colours[0])}`);
    assert.ok(near(colours[1], [0, 0, 255]), `packet B's wire is blue: ${JSON.stringify(colours[1])}`);
    assert.ok(near(colours[2], [0, 0, 0]), `the box's edge is black: ${colours[2]}`);
    assert.ok(near(colours[3], [255, 255, 255]), `inside the box is white: ${colours[3]}`);
    assert.ok(inkedShare > 0.01 && inkedShare < 0.5, `a drawing, not a blank canvas: ${inkedShare}`);
    await page.screenshot({ path: path.join(root, `build/web-test-${surface}-exercise.png`) });
    await close(session);
  });

  test(`${surface}: a link opens its state; a malformed one gets a message and defaults`, async () => {
    const exercise = model.writeExerciseScenario("1", "6", "$A5", "2", "6", "7", 3);
    let session = await open(url + "#" + exercise);
    assert.equal(await session.page.inputValue("#ex-log"), trace("1,6,$A5", "2,6,7", 3));
    await close(session);

    const lab = "view=lab&stages=3&load=0&permutation=0,1,2,3,4,5,6,7&cycle=2";
    session = await open(url + "#" + lab);
    const verdict = await session.page.textContent("#lab-message");
    const reference = new model.Lab();
    reference.change("view=lab&stages=3&load=0");
    assert.equal(verdict, JSON.parse(reference.placeTyped("0 1 2 3 4 5 6 7")).message);
    reference.delete();
    assert.ok(verdict.startsWith(texts.lab.kBlocks), `the identity blocks: ${verdict}`);
    assert.match(await session.page.textContent("#lab-figures"), /8×8, .* 2\n/);
    assert.equal(await session.page.inputValue("#lab-typed"), "0 1 2 3 4 5 6 7",
                 "the placed permutation stands as a list");
    // A verdict stays through the cycles; "the network is empty" goes with
    // the first one.
    await session.page.click("#lab-step");
    assert.equal(await session.page.textContent("#lab-message"), verdict);
    await session.page.click("#lab-reset");
    assert.equal(await session.page.textContent("#lab-message"), texts.lab.kResetDone);
    await session.page.click("#lab-step");
    assert.equal(await session.page.textContent("#lab-message"), "");
    await close(session);

    // A hot spot at output 5 opens with its output, which a smaller network
    // brings within its own.
    session = await open(url + "#view=lab&stages=3&traffic=hotspot&hot=1&hotout=5&load=0.2");
    assert.equal(await session.page.inputValue("#lab-hotout"), "5");
    assert.equal(await session.page.isEnabled("#lab-hotout"), true);
    await session.page.fill("#lab-stages", "2");
    await session.page.dispatchEvent("#lab-stages", "change");
    assert.equal(await session.page.inputValue("#lab-hotout"), "3");
    await close(session);

    session = await open(url + "#view=lab&stages=9");
    const notice = await session.page.textContent("#notice");
    assert.match(notice, /stages/);
    assert.equal(await session.page.inputValue("#ex-A-output"), "1", "the page's defaults");
    assert.equal(await session.page.getAttribute("#tab-exercise", "aria-selected"), "true");
    await close(session);
  });

  test(`${surface}: the lab at 8x8 unbuffered under full load reads banyan-load's throughput`, async () => {
    const session = await open(url + "#view=lab&stages=3&buffer=none&load=1&cycle=20000");
    const figures = await session.page.textContent("#lab-figures");
    assert.match(figures, /цикл 20000/);
    const [, mean, half] = figures.match(/: (0\.\d{4}) ± (0\.\d{4})/).map(Number);
    const csv = path.join(root, "build", `web-test-${surface}.csv`);
    load("--stages 3 --buffer none --load 1 --engine reference --quiet", csv);
    const rows = (await import("node:fs")).readFileSync(csv, "utf8").trim().split("\n");
    const header = rows[0].split(","), row = rows[1].split(",");
    const study = Number(row[header.indexOf("throughput")]);
    const studyHalf = Number(row[header.indexOf("throughput_ci95")]);
    assert.ok(Math.abs(mean - study) <= half + studyHalf,
              `the lab's ${mean} ± ${half} meets banyan-load's ${study} ± ${studyHalf}`);
    await session.page.screenshot({ path: path.join(root, `build/web-test-${surface}-lab.png`) });
    await close(session);
  });

  // The control sequences the window's test drives too: each step set in
  // the page's own control as a user sets it; then the scenario the lab
  // stands at and its first 1000 cycles' counters, against the model opened
  // from the scenario the table expects.
  test(`${surface}: control sequences give the settings the window gives`, async () => {
    const lines = golden("lab-control-sequences.txt").split("\n")
      .filter((line) => line && !line.startsWith("#"));
    assert.ok(lines.length > 0);
    const session = await open(url + "#view=lab");
    const { page } = session;
    for (const line of lines) {
      const [steps, expected] = line.split(" | ");
      await page.evaluate(() => window.banyan.views.lab.open({ scenario: "view=lab" }));
      for (const step of steps.split(" ")) {
        const [key, value] = step.split("=");
        const selector = "#lab-" + key;
        if (await page.evaluate((s) => document.querySelector(s).tagName, selector) === "SELECT") {
          await page.selectOption(selector, value);
        } else {
          await page.fill(selector, value);
          await page.dispatchEvent(selector, "change");
        }
      }
      assert.equal(await page.evaluate(() => window.banyan.views.lab.scenario()), expected, line);
      const counters = await page.evaluate(() => {
        window.banyan.views.lab.runCycles(1000);
        return window.banyan.views.lab.counters();
      });
      const reference = new model.Lab();
      assert.equal(reference.change(expected), "");
      reference.step(1000);
      assert.deepEqual(counters, JSON.parse(reference.counters()), line);
      reference.delete();
    }
    // While a fabric takes no buffer, its control is closed and says so.
    await page.selectOption("#lab-fabric", "1");
    assert.equal(await page.isEnabled("#lab-buffer"), false);
    assert.equal(await page.evaluate(() => {
      const buffer = document.querySelector("#lab-buffer");
      return buffer.options[buffer.selectedIndex].textContent;
    }), texts.lab.kNotApplicable);
    await close(session);
  });

  // A number typed and not yet left is applied before the next step, and
  // an export saves the run as it stands: leaving the field on the way to
  // the button empties nothing.
  test(`${surface}: a number typed applies at once, and an export keeps the run`, async () => {
    const session = await open(url + "#view=lab&stages=3&load=0.5");
    const { page } = session;
    await page.click("#lab-load");
    await page.keyboard.press("Control+A");
    await page.keyboard.type("1");
    for (let i = 0; i < 3; ++i) await page.keyboard.press("F6");
    const scenario = await page.evaluate(() => window.banyan.views.lab.scenario());
    assert.match(scenario, /&load=1&/, scenario);
    assert.match(scenario, /&cycle=3$/, scenario);
    const saved = async (button) => {
      const [download] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
      return (await import("node:fs")).readFileSync(await download.path(), "utf8");
    };
    const log = await saved("#lab-save-log");
    assert.match(log, /Цикл 3/, "the saved log holds the three cycles run");
    assert.equal(log, await page.inputValue("#lab-log"));
    assert.equal((await saved("#lab-save-history")).trim().split("\n").length > 1, true,
                 "the history holds its points");
    assert.equal(await page.evaluate(() => window.banyan.views.lab.counters().cycles), 3,
                 "leaving the field emptied nothing");
    assert.equal(await page.inputValue("#lab-load"), "1.00", "shown as the model took it");
    // A link's value with more decimals than the field's own is shown as it runs.
    await page.evaluate(() => { location.hash = "view=lab&load=0.123&cycle=2"; });
    await page.waitForFunction(() => window.banyan.views.lab.counters().cycles === 2);
    assert.equal(await page.inputValue("#lab-load"), "0.123");
    assert.match(await page.evaluate(() => window.banyan.views.lab.scenario()), /&load=0\.123&/);
    // The colouring by digit travels in the link, both ways.
    await page.evaluate(() => { location.hash = "view=lab&stages=2&colour=digit&cycle=1"; });
    await page.waitForFunction(() => document.querySelector("#lab-digits").checked);
    assert.match(await page.evaluate(() => window.banyan.views.lab.scenario()), /&colour=digit&/);
    await page.click("#lab-digits");
    assert.doesNotMatch(await page.evaluate(() => window.banyan.views.lab.scenario()), /colour/);
    await close(session);
  });

  test(`${surface}: the lab runs the textbook's fabrics as banyan-load does`, async () => {
    const cases = [
      { link: "fabric=crossbar-input&stages=3&buffer=4", args: "--fabric crossbar-input --stages 3 --buffer 4",
        ports: 8, fabric: "2", bufferOpen: true, wiringOpen: false },
      { link: "radix=4&stages=2&buffer=2&wiring=omega", args: "--radix 4 --stages 2 --buffer 2 --wiring omega",
        ports: 16, fabric: "0", bufferOpen: true, wiringOpen: true },
      { link: "fabric=crossbar&stages=4", args: "--fabric crossbar --stages 4",
        ports: 16, fabric: "1", bufferOpen: false, wiringOpen: false },
      { link: "fabric=batcher-banyan&stages=3&buffer=none", args: "--fabric batcher-banyan --stages 3 --buffer none",
        ports: 8, fabric: "4", bufferOpen: true, wiringOpen: false },
      { link: "fabric=crossbar-voq&stages=4&buffer=8&scheduler=pim",
        args: "--fabric crossbar-voq --stages 4 --buffer 8 --scheduler pim",
        ports: 16, fabric: "5", bufferOpen: true, wiringOpen: false },
    ];
    for (const c of cases) {
      const session = await open(url + `#view=lab&${c.link}&load=1&cycle=20000`);
      const { page } = session;
      assert.equal(await page.inputValue("#lab-fabric"), c.fabric, c.link);
      assert.equal(await page.isEnabled("#lab-buffer"), c.bufferOpen, c.link);
      assert.equal(await page.isEnabled("#lab-wiring"), c.wiringOpen, c.link);
      const figures = await page.textContent("#lab-figures");
      assert.match(figures, new RegExp(`${c.ports}×${c.ports}, цикл 20000`), c.link);
      const [, mean, half] = figures.match(/: (0\.\d{4}) ± (0\.\d{4})/).map(Number);
      const csv = path.join(root, "build", `web-test-${surface}.csv`);
      load(`${c.args} --load 1 --engine reference --quiet`, csv);
      const rows = (await import("node:fs")).readFileSync(csv, "utf8").trim().split("\n");
      const header = rows[0].split(","), row = rows[1].split(",");
      const study = Number(row[header.indexOf("throughput")]);
      const studyHalf = Number(row[header.indexOf("throughput_ci95")]);
      assert.ok(Math.abs(mean - study) <= half + studyHalf,
                `${c.link}: the lab's ${mean} ± ${half} meets banyan-load's ${study} ± ${studyHalf}`);
      await close(session);
    }
  });

  test(`${surface}: the lab's lectures, help, inspector and exports work as the window's`, async () => {
    const session = await open(url + "#view=lab&stages=3&load=0.8&cycle=6");
    const { page } = session;
    await page.selectOption("#lab-lecture", { index: 2 });  // the omega network passes the identity
    await page.waitForFunction(() => document.querySelector("#lab-wiring").value === "1");
    assert.equal(await page.textContent("#lab-message"), texts.lab.kPasses);
    assert.equal(await page.inputValue("#lab-lecture"), "", "the choice goes back to none");

    await page.keyboard.press("F1");
    assert.equal(await page.isVisible("#lab-help"), true);
    const legendSize = await page.$eval("#lab-legend", (c) => [c.width, c.height]);
    assert.ok(legendSize[0] > 300 && legendSize[1] > 100, `the legend is drawn: ${legendSize}`);
    await page.click("#lab-help-close");
    assert.equal(await page.isVisible("#lab-help"), false);

    // Pointing at a packet: the canvas's title tells its way.
    const found = await page.evaluate(() => {
      const canvas = document.querySelector("#lab-network");
      const box = canvas.getBoundingClientRect();
      for (let y = 0; y < box.height; y += 2) {
        for (let x = 0; x < box.width; x += 2) {
          canvas.dispatchEvent(new MouseEvent("mousemove", { clientX: box.left + x, clientY: box.top + y }));
          if (canvas.title) return canvas.title;
        }
      }
      return "";
    });
    assert.match(found, /^Пакет со входа \d+ на выход \d+ = /);

    const saved = async (button) => {
      const [download] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
      return (await import("node:fs")).readFileSync(await download.path());
    };
    const csv = (await saved("#lab-save-figures")).toString("utf8");
    assert.match(csv, /^name,value\n/);
    assert.match(csv, /\nwiring,omega\n/);
    const svg = (await saved("#lab-save-picture-svg")).toString("utf8");
    assert.match(svg, /^<svg xmlns="http:\/\/www.w3.org\/2000\/svg"/);
    assert.ok(svg.includes(">КЭ11</text>") && svg.includes(">выходы</text>"), "the picture's texts");
    // Saved pictures are slides: 16:9, the settings and the cycle on top.
    assert.match(svg, /width="1600" height="900"/);
    assert.match(svg, />Сеть 8×8, цикл 0\. Тип сети: [^<]*; Соединения: омега[^<]*<\/text>/);
    const png = await saved("#lab-save-picture");
    assert.equal(png.subarray(1, 4).toString(), "PNG");
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [3200, 1800]);
    const chart = await saved("#lab-save-chart");
    assert.equal(chart.subarray(1, 4).toString(), "PNG");
    assert.deepEqual([chart.readUInt32BE(16), chart.readUInt32BE(20)], [3200, 1800], "a slide");
    await close(session);
  });

  test(`${surface}: on 1024x600, by keyboard only, a permutation placed into a used network is heard`, async () => {
    const session = await open(url + "#view=lab&stages=3&load=1&cycle=50", { width: 1024, height: 600 });
    const { page } = session;
    // What a screen reader hears: Chromium's own accessibility tree.
    const cdp = await page.context().newCDPSession(page);
    const heard = async () => {
      const { nodes } = await cdp.send("Accessibility.getFullAXTree");
      return nodes.map((n) => (n.name && n.name.value) || "").filter((name) => name !== "");
    };
    await page.focus("#lab-fabric");
    for (let i = 0; i < 40; i++) {
      if (await page.evaluate(() => document.activeElement.id) === "lab-permutations") break;
      await page.keyboard.press("Tab");
    }
    assert.equal(await page.evaluate(() => document.activeElement.id), "lab-permutations");
    await page.keyboard.press("ArrowDown");  // bit reversal
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "lab-place-chosen");
    await page.keyboard.press("Enter");
    const verdict = texts.lab.kPasses + texts.lab.kTrafficTurnedOff;
    assert.ok((await heard()).includes(verdict), "the verdict is heard");
    for (let i = 0; i < 4; i++) await page.keyboard.press("F6");
    assert.ok((await heard()).some((name) => name.includes("Перестановка выведена за 4 цикл.")),
              "the cycles are heard");
    await close(session);
  });

  test(`${surface}: a study runs in workers and gives banyan-load's table`, async () => {
    // In English, as banyan-load prints it; the page's own language follows.
    const args = "--stages 3 --sweep 0.5:1:0.5 --cycles 4000 --engine reference --lang en";
    const session = await open(url + "#" + model.writeStudyScenario(args));
    const { page } = session;
    // A link asks before it runs.
    assert.equal(await page.inputValue("#study-args"), args);
    assert.match(await page.textContent("#study-status"), /Нажмите «Запустить»/);
    assert.equal(await page.evaluate(() => document.querySelector("#study-stop").disabled), true,
                 "nothing runs");
    await page.click("#study-run");
    await page.waitForFunction(() => document.querySelector("#study-table").textContent !== "" ||
                                     /:/.test(document.querySelector("#study-status").textContent) &&
                                     !document.querySelector("#study-run").disabled);
    assert.equal(await page.textContent("#study-table"), load(args));
    await close(session);
  });

  // The form writes banyan-load's arguments into the text beside it; a run
  // gives banyan-load's figures under a heading in Russian, and a field that
  // banyan-load refuses is answered in Russian, naming what was given.
  test(`${surface}: the study's form writes the arguments, in Russian throughout`, async () => {
    const session = await open(url + "#view=study");
    const { page } = session;
    await page.selectOption("#study-fabric", "crossbar-input");
    assert.equal(await page.isEnabled("#study-wiring"), false, "a crossbar has no wiring");
    await page.selectOption("#study-buffer", "4");
    await page.fill("#study-stages", "3,4");
    await page.dispatchEvent("#study-stages", "change");
    for (const [key, value] of [["from", "0.5"], ["to", "0.9"], ["step", "0.4"], ["cycles", "4000"]]) {
      await page.fill("#study-" + key, value);
      await page.dispatchEvent("#study-" + key, "change");
    }
    const args = await page.inputValue("#study-args");
    assert.equal(args, "--stages 3,4 --sweep 0.5:0.9:0.4 --fabric crossbar-input --buffer 4 --cycles 4000");
    await page.click("#study-run");
    await page.waitForFunction(() => document.querySelector("#study-table").textContent !== "" &&
                                     !document.querySelector("#study-run").disabled);
    const shown = (await page.textContent("#study-table")).split("\n");
    const printed = load(args).split("\n");
    assert.equal(shown.length, printed.length);
    const headings = shown.filter((line, i) => line !== printed[i]);
    assert.equal(headings.length, 4, "two configurations: a heading and the columns' names each");
    assert.ok(headings.every((line) => !/[a-z]{4,}/.test(line.replace(/p99/, ""))),
              headings.join("\n"));
    assert.match(headings[0], /^Коммутатор «каждый с каждым»|^[А-Я]/);
    await page.fill("#study-stages", "99");
    await page.dispatchEvent("#study-stages", "change");
    assert.match(await page.textContent("#study-status"),
                 /^Аргумент «--stages 99» не подходит: ступеней: /);
    await page.fill("#study-args", "--stages 3 --frob 2");
    await page.dispatchEvent("#study-args", "change");
    assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector("#study-form-note")).visibility), "visible", "the form says it shows not all");
    assert.equal(await page.textContent("#study-status"), "banyan-load не знает аргумента «--frob».");
    await close(session);
  });

  test(`${surface}: every control has a name, and the page fits a phone`, async () => {
    const session = await open(url, { width: 360, height: 740 });
    const { page } = session;
    const cdp = await page.context().newCDPSession(page);
    const interactive = new Set(["button", "textbox", "combobox", "spinbutton", "slider", "tab",
                                 "checkbox", "link", "listbox", "ComboBoxSelect", "searchbox"]);
    for (const view of ["exercise", "lab", "study"]) {
      await page.evaluate((v) => window.banyan.show(v, true), view);
      const { nodes } = await cdp.send("Accessibility.getFullAXTree");
      const unnamed = nodes.filter((n) => !n.ignored && interactive.has(n.role?.value) &&
                                          !(n.name?.value || "").trim());
      assert.deepEqual(unnamed.map((n) => n.role.value), [], `${view}: every control is named`);
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(overflow <= 360, `${view} fits 360 px: ${overflow}`);
    }
    // The scheme's names stay readable: drawn in the window's 13 px at 700
    // px wide, never below 10 px on the phone; its box scrolls instead.
    await page.evaluate(() => window.banyan.show("exercise", true));
    const scheme = await page.evaluate(() => {
      const canvas = document.querySelector("#ex-scheme");
      return { drawn: canvas.getBoundingClientRect().width,
               shown: canvas.parentElement.clientWidth };
    });
    assert.ok(scheme.drawn * 13 / 700 >= 10, `the scheme's names are ${scheme.drawn * 13 / 700} px`);
    assert.ok(scheme.shown <= 360, "and the rest is scrolled to");
    await close(session);
  });
}

// The canvas and the page's SVG replay the anchor probe (the desktop's
// painter is held to the same file) with its box's edges on their pixels and
// every text where its anchor puts it: see tests/anchor_probe.h.
test("the canvas and the SVG place every anchor and box edge as the desktop does", async () => {
  const session = await open(surfaces.served);
  const ops = JSON.parse(golden("anchor-probe.json"));
  const surfacesOf = await session.page.evaluate(async (ops) => {
    const grays = (draw) => {
      const c = document.createElement("canvas");
      c.width = 400;
      c.height = 300;
      const ctx = c.getContext("2d");
      ctx.fillStyle = "#ffffff";
      ctx.fillRect(0, 0, 400, 300);
      draw(ctx);
      const d = ctx.getImageData(0, 0, 400, 300).data;
      const out = [];
      for (let i = 0; i < d.length; i += 4) out.push((d[i] + d[i + 1] + d[i + 2]) / 3);
      return out;
    };
    const canvas = grays((ctx) => BanyanPicture.draw(ctx, ops, 13));
    const image = new Image();
    image.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(BanyanPicture.toSvg(ops, 400, 300, 13));
    await image.decode();
    const svg = grays((ctx) => ctx.drawImage(image, 0, 0));
    return { canvas, svg };
  }, ops);
  for (const [name, gray] of Object.entries(surfacesOf)) {
    const dark = (x, y) => gray[y * 400 + x] < 128;
    for (const x of [2, 12]) {
      assert.ok(dark(x, 6), `${name}: the box's column ${x}`);
      assert.ok(!dark(x - 1, 6) && !dark(x + 1, 6), `${name}: beside column ${x}`);
    }
    for (const y of [2, 10]) {
      assert.ok(dark(7, y), `${name}: the box's row ${y}`);
      assert.ok(!dark(7, y - 1) && !dark(7, y + 1), `${name}: beside row ${y}`);
    }
    for (const op of ops.filter((o) => o.op === "text")) {
      let left = Infinity, right = -1, top = Infinity, bottom = -1;
      for (let y = op.y - 45; y <= op.y + 45; ++y) {
        for (let x = op.x - 50; x <= op.x + 50; ++x) {
          if (!dark(x, y)) continue;
          left = Math.min(left, x); right = Math.max(right, x);
          top = Math.min(top, y); bottom = Math.max(bottom, y);
        }
      }
      const where = `${name}: ${op.h} ${op.v} at ${op.x},${op.y}: ink ${left}-${right}, ${top}-${bottom}`;
      assert.ok(right >= left, where);
      if (op.h === "left") assert.ok(Math.abs(left - op.x) <= 3, where);
      if (op.h === "centre") assert.ok(Math.abs((left + right + 1) / 2 - op.x) <= 2, where);
      if (op.h === "right") assert.ok(Math.abs(right + 1 - op.x) <= 3, where);
      if (op.v === "top") assert.ok(top >= op.y && top <= op.y + 9, where);
      if (op.v === "middle") assert.ok(Math.abs((top + bottom + 1) / 2 - op.y) <= 4, where);
      if (op.v === "bottom") assert.ok(bottom + 1 <= op.y && bottom + 1 >= op.y - 9, where);
    }
  }
  await close(session);
});

// The run goes by the model's clock at the speed chosen, on the page's own
// frames: on a clock the test owns, ten cycles a second for two seconds run
// twenty, a frame that stalls for five seconds runs no more than a quarter
// second's worth, and a pause runs none.
test("the lab's run owes the cycles of the time gone at the speed chosen", async () => {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.clock.install();
  await page.goto(surfaces.served + "#view=lab&stages=3&load=0.5");
  await page.waitForSelector("body[data-ready=true]");
  const cycles = () => page.evaluate(() => window.banyan.views.lab.counters().cycles);
  assert.equal(await page.inputValue("#lab-speed"), "3");
  assert.equal(texts.speeds[3], 10);
  await page.click("#lab-run");
  await page.clock.runFor(2000);
  const ran = await cycles();
  assert.ok(ran >= 19 && ran <= 20, `two seconds at ten a second ran ${ran}`);
  await page.clock.fastForward(5000);
  await page.clock.runFor(20);
  const stalled = await cycles() - ran;
  assert.ok(stalled >= 2 && stalled <= 4, `a stalled frame ran ${stalled}, at most 2.5 + 1 owed`);
  await page.click("#lab-run");
  const paused = await cycles();
  await page.clock.runFor(2000);
  assert.equal(await cycles(), paused, "paused, nothing runs");
  await page.close();
  assert.deepEqual(errors, []);
});

// Two workers and three points, the first far the slowest: the second
// worker finishes first and takes the third point, and the table still
// lists the points in the order banyan-load does.
test("a study's workers each take the next point, and their points are reported in order", async () => {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.addInitScript(() => {
    Object.defineProperty(navigator, "hardwareConcurrency", { get: () => 3 });
  });
  const args = "--stages 10,2,3 --load 1 --cycles 20000 --engine reference --lang en";
  await page.goto(surfaces.served + "#" + model.writeStudyScenario(args));
  await page.waitForSelector("body[data-ready=true]");
  await page.click("#study-run");
  await page.waitForFunction(() => document.querySelector("#study-table").textContent !== "" ||
                                   !document.querySelector("#study-run").disabled,
                             null, { timeout: 60000 });
  assert.equal(await page.textContent("#study-table"), load(args));
  await page.close();
  assert.deepEqual(errors, []);
});

// The tabs answer the keys of a tab list, one tab in the Tab order; the link
// made for a view replaces the page's old one, never adds to it, and opens
// what the view shows.
test("the tabs' keys move between the views, and a link made replaces the old one", async () => {
  const session = await open(surfaces.served + "#view=lab&stages=2&load=0.3&cycle=5");
  const { page } = session;
  const selected = () => page.evaluate(() => ({
    selected: [...document.querySelectorAll("[role=tab][aria-selected=true]")].map((t) => t.id),
    focused: document.activeElement.id,
    inTabOrder: [...document.querySelectorAll("[role=tab]")].filter((t) => t.tabIndex === 0).map((t) => t.id),
  }));
  assert.deepEqual((await selected()).selected, ["tab-lab"]);
  await page.focus("#tab-lab");
  for (const [key, tab] of [["ArrowRight", "tab-study"], ["ArrowRight", "tab-exercise"],
                            ["ArrowLeft", "tab-study"], ["Home", "tab-exercise"], ["End", "tab-study"],
                            ["ArrowLeft", "tab-lab"]]) {
    await page.keyboard.press(key);
    assert.deepEqual(await selected(), { selected: [tab], focused: tab, inTabOrder: [tab] }, key);
  }
  await page.click("#link");
  const link = await page.inputValue("#link-text");
  const scenario = await page.evaluate(() => window.banyan.views.lab.scenario());
  assert.equal(link, surfaces.served.replace(/#.*$/, "") + "#" + scenario);
  assert.equal(link.split("#").length, 2, link);
  assert.match(scenario, /stages=2&.*load=0\.3.*&cycle=5$/, scenario);
  assert.equal(await page.evaluate(() => location.href), link, "the address bar holds it");
  await close(session);
  const opened = await open(link);
  assert.equal(await opened.page.evaluate(() => window.banyan.views.lab.scenario()), scenario);
  await close(opened);
});

// Opening a lecture or a link starts afresh: a bad link's notice goes when a
// good one opens, the same lecture chosen again starts it again, and neither
// an old list of outputs nor a highlight stays on a network it is not about.
test("a lecture or a link opened again starts afresh, with nothing of the last one left", async () => {
  const session = await open(surfaces.served + "#view=lab&stages=3&buffer=9x");
  const { page } = session;
  assert.notEqual(await page.textContent("#notice"), "", "a bad link is said");
  await page.evaluate(() => { location.hash = "view=lab&stages=3&load=0.8&cycle=30"; });
  await page.waitForFunction(() => window.banyan.views.lab.counters().cycles === 30);
  assert.equal(await page.isHidden("#notice"), true, "a good link takes its place");

  const lectures = JSON.parse(model.lectures());
  const withoutList = lectures.findIndex((l) => !/permutation=/.test(l.scenario));
  const withList = lectures.findIndex((l) => /permutation=/.test(l.scenario));
  await page.fill("#lab-typed", "7 6 5 4 3 2 1 0");
  await page.click("#lab-place-typed");
  await page.selectOption("#lab-lecture", { index: withoutList + 1 });
  await page.waitForFunction(() => window.banyan.views.lab.counters().cycles === 0);
  assert.equal(await page.inputValue("#lab-typed"), "", "no list of another network");

  // A highlighted destination: the other packets turn pale.
  const pale = (p) => pixelsOf(p, PALE);
  await page.evaluate(() => { location.hash = "view=lab&stages=3&load=0.8&cycle=31"; });
  await page.waitForFunction(() => window.banyan.views.lab.counters().cycles === 31);
  const clicked = await page.evaluate(() => {
    const canvas = document.querySelector("#lab-network");
    const box = canvas.getBoundingClientRect();
    for (let y = 0; y < box.height; y += 2) {
      for (let x = 0; x < box.width; x += 2) {
        const at = { clientX: box.left + x, clientY: box.top + y };
        canvas.dispatchEvent(new MouseEvent("mousemove", at));
        if (canvas.title) { canvas.dispatchEvent(new MouseEvent("click", at)); return true; }
      }
    }
    return false;
  });
  assert.ok(clicked, "a packet to click");
  const highlighted = await pale(page);
  await page.selectOption("#lab-lecture", { index: withList + 1 });
  await page.waitForFunction(() => document.querySelector("#lab-message").textContent !== "");
  const fresh = await open(surfaces.served + "#" + lectures[withList].scenario);
  const freshPale = await pale(fresh.page);
  await close(fresh);
  assert.ok(highlighted > freshPale, `the highlight paled packets: ${highlighted} against ${freshPale}`);
  assert.equal(await pale(page), freshPale, "no highlight from before: the lecture as it opens afresh");

  const verdict = await page.textContent("#lab-message");
  await page.keyboard.press("F6");
  await page.keyboard.press("F6");
  assert.equal(await page.evaluate(() => window.banyan.views.lab.counters().cycles), 2);
  await page.selectOption("#lab-lecture", { index: withList + 1 });
  await page.waitForFunction(() => window.banyan.views.lab.counters().cycles === 0);
  assert.equal(await page.textContent("#lab-message"), verdict, "its verdict said again");
  assert.notEqual(await page.inputValue("#lab-typed"), "", "its own list shown");
  await close(session);
});

// The picture answers the keyboard as it answers the mouse: Tab reaches it,
// the arrows step from packet to packet in reading order, each told under the
// picture and to a screen reader in the inspector's words and framed, Enter
// highlights its destination as a click does, Escape lets go.
test("the picture's packets are reached, told and highlighted by keyboard", async () => {
  const session = await open(surfaces.served + "#view=lab&stages=3&buffer=4&load=0.8&cycle=20");
  const { page } = session;
  const frames = () => pixelsOf(page, FOCUS_FRAME);
  // The colours counted may stand in the picture already; what the keys
  // change is counted against that.
  const framesBefore = await frames();
  await page.focus("#lab-network");
  await page.keyboard.press("ArrowRight");
  const first = await page.textContent("#lab-packet");
  assert.match(first, /^Пакет со входа \d+ на выход \d+ = /);
  assert.ok(await frames() > framesBefore + 20, "the packet reached is framed");
  await page.keyboard.press("ArrowRight");
  const second = await page.textContent("#lab-packet");
  assert.notEqual(second, first);
  await page.keyboard.press("ArrowLeft");
  assert.equal(await page.textContent("#lab-packet"), first, "back to the first");
  const heard = await page.context().newCDPSession(page).then((cdp) => cdp.send("Accessibility.getFullAXTree"));
  assert.ok(heard.nodes.some((n) => n.name && n.name.value === first), "a screen reader hears it");
  const pale = () => pixelsOf(page, PALE);
  const paleBefore = await pale();
  await page.keyboard.press("Enter");
  assert.ok(await pale() > paleBefore + 50, "its destination highlighted, the others pale");
  await page.keyboard.press("Escape");
  assert.equal(await pale(), paleBefore);
  assert.equal(await frames(), framesBefore);
  assert.equal(await page.textContent("#lab-packet"), "");
  await close(session);
});

// The longest verdict a placed permutation can have fits the room kept for
// it: placing one moves nothing below the message.
test("a verdict moves nothing below it", async () => {
  const session = await open(surfaces.served + "#view=lab&radix=8&stages=2&load=0.9&cycle=3");
  const { page } = session;
  const below = () => page.evaluate(() => document.querySelector("#lab-log").getBoundingClientRect().top);
  const before = await below();
  await page.fill("#lab-typed", Array.from({ length: 64 }, (_, i) => i).join(" "));
  await page.click("#lab-place-typed");
  assert.match(await page.textContent("#lab-message"), /Первый конфликт/);
  assert.equal(await below(), before, "the log stays where it was");
  const longest = model.longestVerdict();
  await page.evaluate((text) => { document.querySelector("#lab-message").textContent = text; }, longest);
  assert.equal(await below(), before, "even for the longest verdict");
  await close(session);
});

// A study that starts and finishes moves nothing on the page: the room its
// table takes is kept from when its arguments stand in the field (layout
// shift, as Chromium counts it, under 0.02 where it was 0.16).
test("a study's run shifts nothing on the page", async () => {
  const session = await open(surfaces.served, { width: 1366, height: 768 });
  const { page } = session;
  await page.evaluate(() => window.banyan.show("study", true));
  await page.fill("#study-args", "--stages 3,4 --sweep 0.2:1:0.2 --cycles 4000 --engine reference");
  await page.dispatchEvent("#study-args", "change");
  const shift = await page.evaluate(async () => {
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    let total = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (!e.hadRecentInput) total += e.value;
    }).observe({ type: "layout-shift" });
    window.banyan.views.study.start();
    await new Promise((done) => {
      new MutationObserver(() => { if (!document.querySelector("#study-run").disabled) done(); })
        .observe(document.querySelector("#study-run"), { attributes: true });
    });
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    return total;
  });
  assert.notEqual(await page.textContent("#study-table"), "");
  assert.ok(shift < 0.02, `layout shift ${shift}`);
  await close(session);
});

// The study's charts set no text over another, on a phone as on a desktop:
// every text the canvas draws is recorded with its box where the transform
// puts it (a y title turned a quarter), and no two boxes may overlap.
test("the study's charts set no text over another, at 360 px as at 1366", async () => {
  for (const width of [360, 1366]) {
    const session = await open(surfaces.served, { width, height: width < 400 ? 640 : 768 });
    const { page } = session;
    await page.evaluate(() => window.banyan.show("study", true));
    await page.fill("#study-args", "--stages 4 --sweep 0.2:1:0.2 --cycles 2000 --engine reference");
    await page.click("#study-run");
    await page.waitForFunction(() => document.querySelector("#study-table").textContent !== "" &&
                                     !document.querySelector("#study-run").disabled);
    const boxes = await page.evaluate(() => {
      const drawn = [];
      const fill = CanvasRenderingContext2D.prototype.fillText;
      CanvasRenderingContext2D.prototype.fillText = function (text, x, y, most) {
        if (this.canvas.id === "study-chart" && String(text).trim()) {
          const m = this.measureText(text);
          const w = most !== undefined ? Math.min(m.width, most) : m.width;
          const left = x - (this.textAlign === "center" ? w / 2 : this.textAlign === "right" ? w : 0);
          const t = this.getTransform();
          const corners = [[left, y - m.actualBoundingBoxAscent], [left + w, y + m.actualBoundingBoxDescent]]
            .map(([px, py]) => [t.a * px + t.c * py + t.e, t.b * px + t.d * py + t.f]);
          drawn.push({ text: String(text),
                       x0: Math.min(corners[0][0], corners[1][0]), x1: Math.max(corners[0][0], corners[1][0]),
                       y0: Math.min(corners[0][1], corners[1][1]), y1: Math.max(corners[0][1], corners[1][1]) });
        }
        return fill.call(this, text, x, y, most);
      };
      window.banyan.views.study.redraw();
      CanvasRenderingContext2D.prototype.fillText = fill;
      return drawn;
    });
    assert.ok(boxes.length > 20, `${width}: the charts were drawn`);
    const overlaps = [];
    for (let i = 0; i < boxes.length; i++) {
      for (let j = i + 1; j < boxes.length; j++) {
        const a = boxes[i], b = boxes[j];
        if (a.x0 < b.x1 - 1 && b.x0 < a.x1 - 1 && a.y0 < b.y1 - 1 && b.y0 < a.y1 - 1) {
          overlaps.push(`«${a.text}» and «${b.text}»`);
        }
      }
    }
    assert.deepEqual(overlaps, [], `${width} px`);
    await close(session);
  }
});

// A link asking for more cycles than open at once shows the page first and
// catches up a slice at a time with its progress over the picture; the lab
// then counts what the model counts after the same cycles straight. The
// stop button (or Esc) leaves it at the cycle reached, and says so.
test("Shift+F6 steps back a cycle: the log, the figures and the picture as they were", async () => {
  const session = await open(surfaces.file + "#view=lab&fabric=benes&stages=3&load=0.8&seed=5");
  const { page } = session;
  const picture = () => page.evaluate(() => document.querySelector("#lab-network").toDataURL());
  assert.equal(await page.isEnabled("#lab-step-back"), false, "nothing to go back to");
  await page.click("#lab-step");
  await page.click("#lab-step");
  const log = await page.inputValue("#lab-log");
  const figures = await page.textContent("#lab-figures");
  const drawn = await picture();
  await page.click("#lab-step");
  assert.notEqual(await page.inputValue("#lab-log"), log);
  await page.keyboard.press("Shift+F6");
  assert.equal(await page.inputValue("#lab-log"), log);
  assert.equal(await page.textContent("#lab-figures"), figures);
  assert.equal(await picture(), drawn);
  assert.match(await page.textContent("#lab-message"), /2/);
  await page.click("#lab-step-back");
  await page.click("#lab-step-back");
  assert.equal(await page.isEnabled("#lab-step-back"), false, "back at the start");
  assert.match(await page.textContent("#lab-figures"), /цикл 0/);
  await close(session);
});

test("F9's board is worked by clicks and keys as the window's, and its link opens it again", async () => {
  const session = await open(surfaces.file + "#view=lab&fabric=benes&stages=3&load=0");
  const { page } = session;
  assert.equal(await page.isEnabled("#lab-board-check"), false);
  await page.keyboard.press("F9");
  assert.equal(await page.getAttribute("#lab-board", "aria-pressed"), "true");
  assert.equal(await page.textContent("#lab-message"), texts.lab.kBoardOn);
  // The picture's rectangle and the core's layout of it: an input's number
  // is at the left edge of its lane, an output's at the right.
  const box = await page.locator("#lab-network").boundingBox();
  const lane = (port) => box.y + 6 + (box.height - 12 - 16) / 8 * (port + 0.5) + 16;
  await page.mouse.click(box.x + 12, lane(2));
  await page.mouse.click(box.x + box.width - 20, lane(5));
  assert.equal(await page.inputValue("#lab-typed"), "- - 5 - - - - -");
  assert.equal(await page.textContent("#lab-message"), "Вход 2 → выход 5");
  await page.click("#lab-board-check");
  assert.match(await page.textContent("#lab-message"), /^Не так: КЭ/);
  await page.click("#lab-board-solve");
  await page.click("#lab-board-check");
  assert.equal(await page.textContent("#lab-message"), texts.lab.kBoardRight);
  // By keyboard: the first input, chosen, and the first output.
  await page.focus("#lab-network");
  await page.keyboard.press("Home");
  assert.equal(await page.textContent("#lab-packet"), "Вход 0");
  await page.keyboard.press("Enter");
  for (let i = 0; i < 8 + 5 * 4; ++i) await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  assert.equal(await page.inputValue("#lab-typed"), "0 - 5 - - - - -");
  // The link carries the board, and opens it again.
  const link = await page.evaluate(() => window.banyan.views.lab.scenario());
  assert.match(link, /board=0,-,5/);
  await close(session);
  const again = await open(surfaces.file + "#" + link);
  assert.equal(await again.page.getAttribute("#lab-board", "aria-pressed"), "true");
  assert.equal(await again.page.inputValue("#lab-typed"), "0 - 5 - - - - -");
  await close(again);
});

test("a Clos network's board blocks a call after a short sequence, and a move frees it", async () => {
  const session = await open(surfaces.file + "#view=lab&fabric=clos&stages=3&clos_n=2&clos_m=2&load=0");
  const { page } = session;
  assert.equal(await page.isEnabled("#lab-board-blocking"), false, "the board is off");
  await page.click("#lab-board");
  await page.click("#lab-board-blocking");
  const told = await page.textContent("#lab-message");
  assert.match(told, /^Вызовы по очереди: \+.* блокирован/);
  await page.click("#lab-board-solve");
  assert.match(await page.textContent("#lab-message"), /^Перестановка соединений \(Полл\): вход \d/);
  await page.click("#lab-board-check");
  assert.match(await page.textContent("#lab-message"), /^Вызовов: 4\. n = 2 ≤ m = 2 < 2n − 1 = 3/);
  // With m = 2n - 1 there is nothing to show.
  await page.fill("#lab-clos_m", "3");
  await page.dispatchEvent("#lab-clos_m", "change");
  await page.click("#lab-board-blocking");
  assert.equal(await page.textContent("#lab-message"), texts.lab.kClosNeverBlocks);
  // C(6,4,2), below the bound, where the board's rule blocked none of the
  // calls tried: the calls laid to block, and a blocked call, at once.
  await page.selectOption("#lab-clos_n", "4");
  await page.fill("#lab-clos_m", "6");
  await page.dispatchEvent("#lab-clos_m", "change");
  await page.click("#lab-board-blocking");
  const bound = await page.textContent("#lab-message");
  assert.ok(bound.startsWith(texts.lab.kClosBoundState.split("%1")[0]), bound);
  assert.match(bound, /m = 6 < 2n − 1 = 7.*Вызов вход 0 → выход 0 блокирован/);
  await close(session);
});

test("a link of many cycles catches up with its progress, and stops where it is", async () => {
  const session = await open(surfaces.served + "#view=lab");
  const { page } = session;
  // Watched from before the link is followed: every slice's progress.
  const seen = await page.evaluate(() => new Promise((done) => {
    const values = [];
    const bar = document.querySelector("#lab-opening-bar");
    const box = document.querySelector("#lab-opening");
    new MutationObserver(() => {
      if (!box.hidden) values.push(bar.value);
      else if (values.length > 0) done(values);
    }).observe(box, { attributes: true, subtree: true, childList: true, characterData: true });
    location.hash = "view=lab&cycle=200000";
  }));
  assert.ok(seen.length > 0, "its progress was shown");
  assert.deepEqual(seen, [...seen].sort((a, b) => a - b), "and only grew");
  const reference = new model.Lab();
  assert.equal(reference.change("view=lab"), "");
  reference.step(200000);
  assert.deepEqual(await page.evaluate(() => window.banyan.views.lab.counters()),
                   JSON.parse(reference.counters()));
  reference.delete();

  await page.evaluate(() => { location.hash = "view=lab&stages=6&buffer=64&load=1&cycle=1000000"; });
  await page.waitForSelector("#lab-opening:not([hidden])");
  assert.match(await page.textContent("#lab-opening-text"), /из 1\u00a0000\u00a0000$/);
  await page.keyboard.press("Escape");
  assert.equal(await page.isVisible("#lab-opening"), false);
  const reached = await page.evaluate(() => window.banyan.views.lab.counters().cycles);
  assert.ok(reached > 0 && reached < 1000000, String(reached));
  assert.match(await page.textContent("#lab-message"), /Открытие остановлено на цикле/);
  await page.evaluate(() => new Promise((done) => setTimeout(done, 0)));
  assert.equal(await page.evaluate(() => window.banyan.views.lab.counters().cycles), reached,
               "nothing more runs");
  assert.match(await page.evaluate(() => window.banyan.views.lab.scenario()),
               new RegExp("cycle=" + reached + "$"));
  await close(session);
});
