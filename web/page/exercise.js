// The designed exercise: two packets' rows, "build the scheme" and "packet
// cycle", the scheme on a canvas and the log, on the same model and with the
// same rules as the designed window.
"use strict";

var BanyanExercise = (function () {
  // The part of the window's surface the scheme takes, in its pixels.
  var VIEW = { x: 15, y: 145, width: 700, height: 480 };
  var HOST_FONT_PIXELS = 13;  // the window's font
  var ROWS = [
    { letter: "A", colour: "#008000", input: "1", info: "11", output: "1" },
    { letter: "B", colour: "#0000ff", input: "2", info: "8", output: "5" },
  ];

  function Exercise(module, texts, root) {
    var t = texts.window;
    var model = new module.Exercise();
    var rows = [];
    var builtFields = null;   // the fields as the last build read them
    var cyclesSinceBuild = 0;
    var self = this;

    function el(tag, attributes, text) {
      var node = document.createElement(tag);
      for (var key in attributes) node.setAttribute(key, attributes[key]);
      if (text !== undefined) node.textContent = text;
      return node;
    }

    // An input number box: an editable drop-down of 0..7 whose text is only
    // ever empty or an item; a character that begins an item selects it,
    // Backspace and Delete empty it, the arrow keys step through the items,
    // all as the model's rules for the window's boxes say.
    function inputIndex(box) {
      return module.inputItemNamed(box.value);
    }
    function showInput(box, index) { box.value = index < 0 ? "" : String(index); }

    function encode(row) {
      row.packet.value = module.encodePacket(row.output.value, row.info.value);
      self.redraw();
    }

    // The spinner steps as the window's: the model says where to.
    function stepOutput(row, delta) {
      row.position = module.stepOutputSpinner(row.output.value, row.position, delta);
      row.output.value = String(row.position);
      encode(row);
    }

    function otherChanged(row) {
      // The two inputs exclude each other; emptying the other box does not
      // run its own handler.
      var other = rows[1 - rows.indexOf(row)];
      showInput(other.input, module.otherInputAfter(inputIndex(row.input), inputIndex(other.input)));
    }

    function makeRow(design, index) {
      var ofPacket = t.kOfPacket + design.letter;
      var row = { design: design, position: Number(design.output) };
      var line = el("div", { class: "packet-row" });
      var letter = el("span", { class: "letter", "aria-hidden": "true" }, design.letter);
      letter.style.color = design.colour;
      line.appendChild(letter);

      var id = "ex-" + design.letter;
      var inputLabel = el("label", { for: id + "-input" }, t.kInputNumber);
      row.input = el("input", {
        id: id + "-input", class: "combo", inputmode: "numeric", autocomplete: "off",
        "aria-label": t.kInputNumber + ofPacket, "aria-description": t.kDescribeInput + design.letter,
        tabindex: String(7 + index),
      });
      row.input.value = design.input;
      // The drop-down's list of the eight inputs, for a finger or a mouse:
      // an item picked is chosen as a key naming it would choose it.
      var listId = id + "-inputs";
      row.input.setAttribute("role", "combobox");
      row.input.setAttribute("aria-expanded", "false");
      row.input.setAttribute("aria-controls", listId);
      var drop = el("button", { type: "button", class: "drop", tabindex: "-1",
                                "aria-label": t.kInputNumber + ofPacket + t.kShowInputs }, "\u25BE");
      var list = el("ul", { id: listId, class: "combo-list", role: "listbox", hidden: "",
                            "aria-label": t.kInputNumber + ofPacket });
      for (var item = 0; item < 8; ++item) {
        list.appendChild(el("li", { role: "option", "data-item": String(item) }, String(item)));
      }
      function showList(open) {
        list.hidden = !open;
        row.input.setAttribute("aria-expanded", open ? "true" : "false");
        if (!open) return;
        var chosen = inputIndex(row.input);
        Array.prototype.forEach.call(list.children, function (option, i) {
          option.setAttribute("aria-selected", i === chosen ? "true" : "false");
        });
      }
      drop.addEventListener("click", function () {
        showList(list.hidden);
        row.input.focus();
      });
      // Chosen on the press, before the box's blur closes the list.
      list.addEventListener("pointerdown", function (event) {
        var option = event.target.closest("[data-item]");
        if (!option) return;
        event.preventDefault();
        var before = row.input.value;
        showInput(row.input, Number(option.getAttribute("data-item")));
        showList(false);
        row.input.focus();
        row.input.select();
        if (row.input.value !== before) otherChanged(row);
      });
      row.input.addEventListener("blur", function () { showList(false); });
      var infoLabel = el("label", { for: id + "-info" }, t.kInformation);
      row.info = el("input", {
        id: id + "-info", class: "info", autocomplete: "off", spellcheck: "false",
        "aria-label": t.kInformation + ofPacket, "aria-description": t.kDescribeInfo + design.letter,
        tabindex: String(3 + index),
      });
      row.info.value = design.info;
      row.packet = el("input", {
        id: id + "-packet", class: "packet", readonly: "",
        "aria-label": t.kPacket + design.letter,
        "aria-description": t.kPacketStructure.replace("\n", " "),
        tabindex: String(5 + index),
      });
      var outputLabel = el("label", { for: id + "-output" }, t.kOutputNumber);
      var outputName = t.kOutputNumber + ofPacket;
      row.output = el("input", {
        id: id + "-output", class: "output", autocomplete: "off", spellcheck: "false",
        "aria-label": outputName, "aria-description": t.kDescribeOutput + design.letter,
        tabindex: String(1 + index),
      });
      row.output.value = design.output;
      var down = el("button", { type: "button", class: "spin", tabindex: "-1",
                                "aria-label": outputName + t.kStepDown }, "\u25C2");
      var up = el("button", { type: "button", class: "spin", tabindex: "-1",
                              "aria-label": outputName + t.kStepUp }, "\u25B8");
      down.addEventListener("click", function () { stepOutput(row, -1); });
      up.addEventListener("click", function () { stepOutput(row, +1); });

      var group = function (label, control, extra) {
        var g = el("span", { class: "field" });
        g.appendChild(label);
        g.appendChild(control);
        if (extra) extra.forEach(function (x) { g.appendChild(x); });
        return g;
      };
      var combo = el("span", { class: "combo-box" });
      combo.appendChild(row.input);
      combo.appendChild(drop);
      combo.appendChild(list);
      line.appendChild(group(inputLabel, combo));
      line.appendChild(group(infoLabel, row.info));
      line.appendChild(el("span", { class: "field" })).appendChild(row.packet);
      var spin = el("span", { class: "spinner" });
      spin.appendChild(down);
      spin.appendChild(up);
      line.appendChild(group(outputLabel, row.output, [spin]));

      row.output.addEventListener("input", function () { encode(row); });
      row.info.addEventListener("input", function () { encode(row); });
      row.output.addEventListener("keydown", function (event) {
        if (event.key === "ArrowUp" || event.key === "ArrowDown") {
          event.preventDefault();
          stepOutput(row, event.key === "ArrowUp" ? +1 : -1);
        }
      });
      row.input.addEventListener("keydown", function (event) {
        // Alt+↓ and F4 open the list, as a drop-down's keys do; Escape closes it.
        if ((event.altKey && event.key === "ArrowDown") || event.key === "F4") {
          event.preventDefault();
          showList(list.hidden);
          return;
        }
        if (event.key === "Escape" && !list.hidden) {
          event.preventDefault();
          showList(false);
          return;
        }
        if (event.ctrlKey || event.altKey || event.metaKey) return;
        var before = row.input.value;
        if (event.key === "Backspace" || event.key === "Delete") {
          event.preventDefault();
          row.input.value = "";
        } else if (event.key === "ArrowUp" || event.key === "ArrowDown") {
          event.preventDefault();
          showInput(row.input, module.inputItemStepped(inputIndex(row.input),
                                                       event.key === "ArrowDown" ? 1 : -1));
        } else if (event.key.length === 1) {
          event.preventDefault();
          var found = module.inputItemNamed(event.key);
          if (found >= 0) showInput(row.input, found);
          row.input.select();
        } else {
          return;
        }
        if (row.input.value !== before) otherChanged(row);
      });
      // A touch keyboard sends what is typed as input, with no key press: a
      // character typed chooses the item it begins, as its key would, and a
      // deletion empties the box. Pasted or dropped text that names no item
      // leaves the box as it was.
      var accepted = row.input.value;
      row.input.addEventListener("input", function (event) {
        if (event.inputType === "insertText" && event.data) {
          var named = module.inputItemNamed(event.data.slice(-1));
          row.input.value = accepted;
          if (named >= 0) showInput(row.input, named);
          row.input.select();
        } else if (event.inputType && event.inputType.indexOf("delete") === 0) {
          row.input.value = "";
        }
        if (inputIndex(row.input) === texts.noSuchItem) {
          row.input.value = accepted;
          return;
        }
        if (row.input.value === accepted) return;
        accepted = row.input.value;
        otherChanged(row);
      });
      row.input.addEventListener("focus", function () { accepted = row.input.value; });
      return { row: row, line: line };
    }

    // The page's layout of the window's controls.
    root.innerHTML = "";
    var panel = el("div", { class: "panel ex-panel" });
    panel.appendChild(el("div", { class: "structure", "aria-hidden": "true" }, t.kPacketStructure));
    var lines = el("div", { class: "rows" });
    ROWS.forEach(function (design, i) {
      var made = makeRow(design, i);
      rows.push(made.row);
      lines.appendChild(made.line);
    });
    panel.appendChild(lines);
    var buttons = el("div", { class: "buttons" });
    var build = el("button", { type: "button", id: "ex-build", tabindex: "9",
                               "aria-description": t.kDescribeFormScheme }, t.kFormScheme);
    var step = el("button", { type: "button", id: "ex-step", tabindex: "10",
                              "aria-description": t.kDescribePacketCycle }, t.kPacketCycle);
    buttons.appendChild(build);
    buttons.appendChild(step);
    panel.appendChild(buttons);
    root.appendChild(panel);

    var body = el("div", { class: "ex-body" });
    var canvas = el("canvas", { id: "ex-scheme", role: "img", "aria-label": t.kDescribeScheme });
    canvas.style.aspectRatio = VIEW.width + " / " + VIEW.height;
    var schemeBox = el("div", { class: "scheme" });
    schemeBox.appendChild(canvas);
    body.appendChild(schemeBox);
    var logBox = el("div", { class: "log-box" });
    logBox.appendChild(el("label", { for: "ex-log" }, t.kLogTitle));
    var log = el("textarea", { id: "ex-log", readonly: "", role: "log", "aria-live": "polite",
                               "aria-description": t.kDescribeLog, tabindex: "11",
                               spellcheck: "false" });
    logBox.appendChild(log);
    body.appendChild(logBox);
    root.appendChild(body);

    function showLog() {
      log.value = model.log();
      log.scrollTop = log.scrollHeight;
    }

    function fields() {
      return rows.map(function (r) {
        return { input: r.input.value, output: r.output.value, info: r.info.value };
      });
    }

    this.build = function () {
      builtFields = fields();
      cyclesSinceBuild = 0;
      model.build(inputIndex(rows[0].input), rows[0].packet.value,
                  inputIndex(rows[1].input), rows[1].packet.value);
      showLog();
      self.redraw();
    };
    this.step = function () {
      model.step();
      ++cyclesSinceBuild;
      showLog();
      self.redraw();
    };
    build.addEventListener("click", this.build);
    step.addEventListener("click", this.step);

    this.redraw = function () {
      var size = BanyanPicture.fit(canvas);
      if (size.width < 1) return;
      var ctx = canvas.getContext("2d");
      var scale = (size.width * size.ratio) / VIEW.width;
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.fillStyle = "#ffffff";
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      ctx.setTransform(scale, 0, 0, scale, -VIEW.x * scale, -VIEW.y * scale);
      var metrics = BanyanPicture.schemeMetrics(ctx, HOST_FONT_PIXELS, t.kElementLabelTemplate);
      var json = model.picture(rows[0].packet.value, rows[1].packet.value,
                               metrics.labelWidth, metrics.boldDigitWidth);
      BanyanPicture.draw(ctx, JSON.parse(json), HOST_FONT_PIXELS);
    };

    // Where a point of the scheme lands on the canvas, in CSS pixels from
    // its top-left corner: for tests that look at the picture.
    this.canvasPoint = function (x, y) {
      var rect = canvas.getBoundingClientRect();
      var scale = rect.width / VIEW.width;
      return { x: (x - VIEW.x) * scale, y: (y - VIEW.y) * scale };
    };
    this.picture = function () {
      return JSON.parse(model.picture(rows[0].packet.value, rows[1].packet.value, 34, 8));
    };

    // The state as a scenario: the fields as the last build read them and
    // the cycles since, or the fields as they stand when nothing was built.
    this.scenario = function () {
      var f = builtFields || fields();
      return module.writeExerciseScenario(f[0].input, f[0].output, f[0].info,
                                          f[1].input, f[1].output, f[1].info,
                                          builtFields ? cyclesSinceBuild : -1);
    };
    this.open = function (s) {
      var given = [{ input: s.inputA, output: s.outputA, info: s.infoA },
                   { input: s.inputB, output: s.outputB, info: s.infoB }];
      rows.forEach(function (r, i) {
        // An input box holds only an item or nothing.
        var named = module.inputItemNamed(given[i].input);
        showInput(r.input, named >= 0 ? named : -1);
        r.output.value = given[i].output;
        r.info.value = given[i].info;
        r.packet.value = module.encodePacket(r.output.value, r.info.value);
      });
      // B's choice stands, as the later of the two.
      showInput(rows[0].input, module.otherInputAfter(inputIndex(rows[1].input), inputIndex(rows[0].input)));
      if (s.cycle !== undefined) {
        self.build();
        for (var i = 0; i < s.cycle; ++i) model.step();
        cyclesSinceBuild = s.cycle;
        showLog();
      }
      self.redraw();
    };

    rows.forEach(function (r) { r.packet.value = module.encodePacket(r.output.value, r.info.value); });
    this.focusFirst = function () { rows[0].output.focus(); };
  }

  return { Exercise: Exercise };
})();
