// The lab: the load study's network under its own arrivals, one packet cycle
// at a time, with its picture, figures, chart and log, as banyan-lab has
// them, on the same model.
"use strict";

var BanyanLab = (function () {
  // A label's text with its mnemonic: the letter after "&" underlined, and
  // that letter as the control's access key.
  function mnemonicLabel(label, text, control) {
    var at = text.indexOf("&");
    label.textContent = "";
    if (at < 0 || at + 1 >= text.length) {
      label.textContent = text;
      return;
    }
    label.appendChild(document.createTextNode(text.slice(0, at)));
    var u = document.createElement("u");
    u.textContent = text[at + 1];
    label.appendChild(u);
    label.appendChild(document.createTextNode(text.slice(at + 2)));
    if (control) control.setAttribute("accesskey", text[at + 1].toLowerCase());
  }
  function plain(text) { return text.replace("&", ""); }

  function Lab(module, texts, root) {
    var t = texts.lab;
    var speeds = texts.speeds;
    var model = new module.Lab();
    var self = this;
    var running = false, lastTick = 0, frame = 0, recording = false;

    function el(tag, attributes, text) {
      var node = document.createElement(tag);
      for (var key in attributes) node.setAttribute(key, attributes[key]);
      if (text !== undefined) node.textContent = text;
      return node;
    }
    function field(form, labelText, control, name, description) {
      var row = el("div", { class: "form-row" });
      var label = el("label", { for: control.id });
      mnemonicLabel(label, labelText, control);
      if (name) control.setAttribute("aria-label", name);
      if (description) control.setAttribute("aria-description", description);
      row.appendChild(label);
      row.appendChild(control);
      form.appendChild(row);
      return control;
    }
    function select(id, items) {
      var s = el("select", { id: id });
      items.forEach(function (text, i) { s.appendChild(el("option", { value: String(i) }, text)); });
      return s;
    }
    function group(title) {
      var box = el("fieldset", { class: "group" });
      box.appendChild(el("legend", {}, title));
      return box;
    }

    root.innerHTML = "";
    var left = el("div", { class: "lab-left" });
    // The lecture's ready scenarios: choosing one opens its link.
    var lectureRow = el("div", { class: "form-row" });
    var lecture = el("select", { id: "lab-lecture" });
    lecture.appendChild(el("option", { value: "" }, "—"));
    JSON.parse(module.lectures()).forEach(function (l) {
      lecture.appendChild(el("option", { value: l.scenario }, l.title));
    });
    var lectureLabel = el("label", { for: "lab-lecture" });
    mnemonicLabel(lectureLabel, t.kMenuLectures + ":", lecture);
    lectureRow.appendChild(lectureLabel);
    lectureRow.appendChild(lecture);
    left.appendChild(lectureRow);
    lecture.addEventListener("change", function () {
      var wanted = lecture.value;
      if (!wanted) return;
      lecture.value = "";
      // The same lecture again starts it again, though the link stays.
      if (location.hash === "#" + wanted) self.open({ scenario: wanted });
      else location.hash = wanted;
    });
    var network = group(t.kNetworkBox);
    // The settings' controls as the model lists them; what each shows comes
    // from the model after every choice (showControls).
    var settingControls = {};
    JSON.parse(model.controls()).forEach(function (c) {
      var control;
      if (c.list) {
        control = el("select", { id: "lab-" + c.key });
        // Shown, and only shown, while the control does not apply.
        control.appendChild(el("option", { value: "", hidden: "" }, t.kNotApplicable));
      } else if (c.typed) {
        // Wider than a double holds exactly: typed as text, digits only.
        control = el("input", { id: "lab-" + c.key, type: "text", inputmode: "numeric",
                                pattern: "[0-9]*", maxlength: "20", autocomplete: "off" });
      } else {
        control = el("input", { id: "lab-" + c.key, type: "number", step: String(c.step),
                                inputmode: c.decimals > 0 ? "decimal" : "numeric" });
      }
      settingControls[c.key] = field(network, c.label, control, c.name, c.description || undefined);
      // A number applies as it is typed, as the window's spin boxes do, so
      // that the next step, run or export meets it; leaving the field only
      // shows it as the model took it.
      var chosen = function (event) {
        var changed;
        if (c.typed) changed = model.chooseTyped(c.key, control.value);
        else if (control.value === "" || !isFinite(Number(control.value))) return;
        else changed = model.choose(c.key, Number(control.value));
        if (changed) settingsChanged(event.type === "input" ? control : null);
        else if (event.type === "change") showControls();
      };
      control.addEventListener("change", chosen);
      if (!c.list) control.addEventListener("input", chosen);
    });
    // Every control as the model shows the settings chosen; `typing`, the
    // field being typed into, keeps its text as the user has it.
    function showControls(typing) {
      JSON.parse(model.controls()).forEach(function (c) {
        var control = settingControls[c.key];
        control.disabled = !c.enabled;
        if (control === typing) return;
        if (c.list) {
          var values = c.items.map(function (item) { return String(item.value); });
          var shown = Array.prototype.slice.call(control.options, 1).map(function (o) { return o.value; });
          if (shown.join() !== values.join()) {
            while (control.options.length > 1) control.remove(1);
            c.items.forEach(function (item) {
              control.appendChild(el("option", { value: String(item.value) }, item.label));
            });
          }
          control.value = c.applies ? String(c.value) : "";
        } else if (c.typed) {
          control.value = c.text;
        } else {
          control.min = String(c.min);
          control.max = String(c.max);
          control.value = c.decimals > 0 ? c.value.toFixed(c.decimals) : String(c.value);
        }
      });
    }
    left.appendChild(network);

    var filling = group(t.kPermutationBox);
    var chosenRow = el("div", { class: "form-row" });
    var permutations = select("lab-permutations",
                              [t.kIdentity, t.kBitReversal, t.kPerfectShuffle, t.kRandomPermutation]);
    permutations.setAttribute("aria-label", t.kPermutationsName);
    var chosenLabel = el("label", { for: "lab-permutations" });
    mnemonicLabel(chosenLabel, t.kPermutationsLabel, permutations);
    chosenRow.appendChild(chosenLabel);
    var placeChosen = el("button", { type: "button", id: "lab-place-chosen",
                                     "aria-description": t.kPlaceChosenDescription });
    mnemonicLabel(placeChosen, t.kPlaceChosen, placeChosen);
    chosenRow.appendChild(permutations);
    chosenRow.appendChild(placeChosen);
    filling.appendChild(chosenRow);
    var typed = el("input", { id: "lab-typed", placeholder: "3 7 0 1 2 4 5 6", autocomplete: "off",
                              spellcheck: "false" });
    field(filling, t.kTypedLabel, typed, t.kTypedName, t.kTypedDescription);
    var placeTyped = el("button", { type: "button", id: "lab-place-typed" });
    mnemonicLabel(placeTyped, t.kPlaceTyped, placeTyped);
    filling.appendChild(placeTyped);
    // Routing by hand on a board of the network's elements.
    var boardButton = el("button", { type: "button", id: "lab-board", "aria-pressed": "false",
                                     "aria-description": t.kBoardDescription }, t.kBoardButton);
    var boardCheck = el("button", { type: "button", id: "lab-board-check" }, t.kBoardCheck);
    var boardSolve = el("button", { type: "button", id: "lab-board-solve" }, t.kBoardSolve);
    var boardStep = el("button", { type: "button", id: "lab-board-step" }, t.kBoardStep);
    var boardClear = el("button", { type: "button", id: "lab-board-clear" }, t.kBoardClear);
    var boardBlocking = el("button", { type: "button", id: "lab-board-blocking" }, t.kBoardBlocking);
    var boardRow = el("div", { class: "board-row" });
    [boardButton, boardCheck, boardSolve, boardStep, boardClear, boardBlocking].forEach(function (b) {
      boardRow.appendChild(b);
    });
    filling.appendChild(boardRow);
    var message = el("p", { id: "lab-message", role: "status", "aria-label": t.kMessageName });
    filling.appendChild(message);
    left.appendChild(filling);

    var logLabel = el("label", { for: "lab-log" });
    var log = el("textarea", { id: "lab-log", readonly: "", role: "log", "aria-live": "polite",
                               "aria-label": t.kLogName, "aria-description": t.kLogDescription,
                               spellcheck: "false" });
    mnemonicLabel(logLabel, t.kLogLabel, log);
    left.appendChild(logLabel);
    left.appendChild(log);

    var middle = el("div", { class: "lab-network" });
    var canvas = el("canvas", { id: "lab-network", role: "img", tabindex: "0", "aria-label": t.kViewName,
                                "aria-description": t.kViewDescription + " " + t.kViewKeys });
    middle.appendChild(canvas);
    // A scenario's cycles beyond those that open at once: their progress
    // over the top of the picture, which it moves nothing, and a way to stop.
    var opening = el("div", { id: "lab-opening", class: "opening", role: "status", hidden: "" });
    var openingText = el("p", { id: "lab-opening-text" });
    var openingBar = el("progress", { id: "lab-opening-bar", max: "1", value: "0",
                                      "aria-label": t.kCatchUpName });
    var stopOpening = el("button", { type: "button", id: "lab-stop-opening",
                                     "aria-description": t.kStopCatchingUpDescription }, t.kStopCatchingUp);
    opening.appendChild(openingText);
    opening.appendChild(openingBar);
    opening.appendChild(stopOpening);
    middle.appendChild(opening);
    var packetText = el("p", { id: "lab-packet", role: "status", "aria-live": "polite" });
    middle.appendChild(packetText);

    var right = el("div", { class: "lab-right" });
    var figuresBox = group(t.kFiguresBox);
    var figures = el("pre", { id: "lab-figures", tabindex: "0", "aria-description": t.kFiguresDescription });
    figuresBox.appendChild(figures);
    right.appendChild(figuresBox);
    var controls = group(t.kControlsBox);
    var stepButton = el("button", { type: "button", id: "lab-step", "aria-description": t.kStepDescription });
    mnemonicLabel(stepButton, t.kStep, stepButton);
    var stepBackButton = el("button", { type: "button", id: "lab-step-back",
                                        "aria-description": t.kStepBackDescription }, t.kStepBack);
    var phaseButton = el("button", { type: "button", id: "lab-phase", "aria-description": t.kPhaseDescription },
                         t.kPhaseButton);
    var runButton = el("button", { type: "button", id: "lab-run" });
    mnemonicLabel(runButton, t.kRun, runButton);
    var resetButton = el("button", { type: "button", id: "lab-reset", "aria-description": t.kResetDescription });
    mnemonicLabel(resetButton, t.kReset, resetButton);
    [stepButton, stepBackButton, phaseButton, runButton, resetButton].forEach(function (b) {
      controls.appendChild(b);
    });
    var speed = el("input", { id: "lab-speed", type: "range", min: "0", max: String(speeds.length - 1),
                              step: "1", title: t.kSpeedToolTip });
    speed.value = "3";
    var speedLabel = el("label", { for: "lab-speed" });
    mnemonicLabel(speedLabel, t.kSpeedLabel, speed);
    speed.setAttribute("aria-label", t.kSpeedName);
    var speedText = el("div", { id: "lab-speed-text" });
    controls.appendChild(speedLabel);
    controls.appendChild(speed);
    controls.appendChild(speedText);
    right.appendChild(controls);
    var viewBox = group(t.kMenuView);
    var digitsRow = el("div", { class: "check-row" });
    var digits = el("input", { id: "lab-digits", type: "checkbox" });
    var digitsLabel = el("label", { for: "lab-digits" });
    mnemonicLabel(digitsLabel, t.kColourByDigit, digits);
    digitsRow.appendChild(digits);
    digitsRow.appendChild(digitsLabel);
    viewBox.appendChild(digitsRow);
    function exportButton(id, text) {
      var b = el("button", { type: "button", id: id }, plain(text).replace(/…$/, ""));
      viewBox.appendChild(b);
      return b;
    }
    var savePicture = exportButton("lab-save-picture", t.kSavePicturePng);
    var savePictureSvg = exportButton("lab-save-picture-svg", t.kSavePictureSvg);
    var saveChart = exportButton("lab-save-chart", t.kSaveChartPng);
    var saveFigures = exportButton("lab-save-figures", t.kSaveFigures);
    var saveHistory = exportButton("lab-save-history", t.kSaveHistory);
    var saveLog = exportButton("lab-save-log", t.kSaveLog);
    var helpButton = el("button", { type: "button", id: "lab-help-open" }, plain(t.kHelpItem));
    viewBox.appendChild(helpButton);
    right.appendChild(viewBox);
    var help = el("dialog", { id: "lab-help", "aria-label": t.kHelpTitle });
    help.appendChild(el("h2", {}, t.kHelpTitle));
    var legendCanvas = el("canvas", { id: "lab-legend", role: "img", "aria-label": t.kHelpTitle });
    help.appendChild(legendCanvas);
    help.appendChild(el("p", {}, t.kHelpKeysPage));
    var helpClose = el("button", { type: "button", id: "lab-help-close" }, "OK");
    help.appendChild(helpClose);
    root.appendChild(help);
    var chart = el("canvas", { id: "lab-chart", role: "img", "aria-label": t.kChartName });
    right.appendChild(chart);
    var histogram = el("canvas", { id: "lab-histogram", role: "img", "aria-label": t.kHistogramName });
    right.appendChild(histogram);

    root.appendChild(left);
    root.appendChild(middle);
    root.appendChild(right);

    function cyclesPerSecond() { return speeds[Number(speed.value)]; }

    // A message about the network as it stands (emptied, reset) goes when
    // the next cycles by hand or the next run start; a verdict stays.
    var untilRun = false;
    function say(text, tillItRuns) { message.textContent = text; untilRun = !!tillItRuns; }
    function forgetStateMessage() { if (untilRun) say(""); }

    function appendLog(text) {
      if (!text) return;
      log.value += text;
      // The log keeps its last lines, as the window's does.
      if (log.value.length > 200000) log.value = log.value.slice(-150000);
      log.scrollTop = log.scrollHeight;
    }

    // The log starts afresh with every new network, and says when it cannot
    // keep up with it.
    function logState() {
      log.value = "";
      recording = false;
      updateRecording(true);
    }
    function updateRecording(fresh) {
      var now = model.recordsAt(cyclesPerSecond());
      if (!fresh && now === recording) return;
      recording = now;
      model.recordEvents(now);
      var notice = model.logNotice(cyclesPerSecond());
      if (notice) appendLog(notice + "\n");
    }

    var actionButtons = {
      step: stepButton, stepBack: stepBackButton, phase: phaseButton, run: runButton,
      reset: resetButton, board: boardButton, boardCheck: boardCheck, boardSolve: boardSolve,
      boardStep: boardStep, boardClear: boardClear, boardBlocking: boardBlocking,
    };
    function show() {
      figures.textContent = model.figures().replace(/\n$/, "");
      boardButton.setAttribute("aria-pressed", model.boardOn() ? "true" : "false");
      // Which actions apply is the model's to say, and why not.
      var actions = JSON.parse(model.actions());
      Object.keys(actionButtons).forEach(function (key) {
        var button = actionButtons[key];
        button.disabled = !actions[key].applies;
        if (actions[key].whyNot) button.title = actions[key].whyNot;
        else button.removeAttribute("title");
      });
      self.redraw();
    }

    function settingsChanged(typing) {
      showControls(typing);
      logState();
      say(t.kSettingsChanged, true);
      show();
    }

    function setRunning(on) {
      running = on;
      mnemonicLabel(runButton, on ? t.kPause : t.kRun, runButton);
      if (on) {
        forgetStateMessage();
        model.startClock();
        lastTick = performance.now();
        frame = requestAnimationFrame(tick);
      } else if (frame) {
        cancelAnimationFrame(frame);
        frame = 0;
      }
    }
    this.step = function () {
      if (running) setRunning(false);
      forgetStateMessage();
      appendLog(model.stepByHand());
      show();
    };
    this.runOrPause = function () { setRunning(!running); };
    this.reset = function () {
      model.reset();
      logState();
      say(t.kResetDone, true);
      show();
    };
    // A frame's worth of cycles, as the model's run clock owes them; at the
    // top speed, batches for as long as it gives of a frame.
    function tick(now) {
      var seconds = Math.max(0, (now - lastTick) / 1000);
      lastTick = now;
      var perSecond = cyclesPerSecond();
      if (perSecond === 0) {
        var start = performance.now();
        var budget = module.topSpeedSeconds(1 / 60) * 1000;
        do model.step(texts.topSpeedBatch); while (performance.now() - start < budget);
      } else {
        var whole = model.cyclesDue(seconds, perSecond);
        if (whole > 0) appendLog(model.step(whole));
        if (whole === 0) {
          // No cycle is due: nothing has changed to draw.
          if (running) frame = requestAnimationFrame(tick);
          return;
        }
      }
      show();
      if (running) frame = requestAnimationFrame(tick);
    }
    stepButton.addEventListener("click", this.step);
    // Back a cycle: the model returns to it, and the log loses the lines
    // that cycle added at its end.
    this.stepBack = function () {
      if (running) setRunning(false);
      forgetStateMessage();
      var back = JSON.parse(model.stepBack());
      if (back.done && back.lines > 0) {
        var lines = log.value.split("\n");  // the last is the empty one after the final newline
        log.value = lines.slice(0, Math.max(0, lines.length - 1 - back.lines)).join("\n");
        if (log.value) log.value += "\n";
      }
      say(back.message, true);
      show();
    };
    stepBackButton.addEventListener("click", this.stepBack);
    // A VOQ cycle phase by phase: requests, grants, accepts, then the cycle.
    this.stepPhase = function () {
      if (running) setRunning(false);
      forgetStateMessage();
      appendLog(JSON.parse(model.stepPhase()).lines);
      show();
    };
    phaseButton.addEventListener("click", this.stepPhase);
    runButton.addEventListener("click", this.runOrPause);
    resetButton.addEventListener("click", this.reset);

    function showSpeed() {
      speedText.textContent = module.speedText ? module.speedText(cyclesPerSecond()) : "";
      speed.setAttribute("aria-valuetext", speedText.textContent);
      updateRecording(false);
    }
    speed.addEventListener("input", showSpeed);

    function placed(result) {
      var r = JSON.parse(result);
      if (r.placed) {
        // The placed list stands in the field, to read, change and place again.
        typed.value = r.list;
        showControls();
        logState();
        appendLog(r.log);
      }
      say(r.message);
      show();
    }
    placeChosen.addEventListener("click", function () { placed(model.placeChosen(Number(permutations.value))); });
    // The board's actions: what each says, and the list of outputs it leaves.
    function boardDone(result) {
      var r = JSON.parse(result);
      if (r.said === undefined) return;
      say(r.said);
      typed.value = r.list;
      show();
    }
    this.toggleBoard = function () {
      if (running) setRunning(false);
      say(model.toggleBoard());
      if (model.boardOn()) typed.value = model.boardList();
      show();
    };
    boardButton.addEventListener("click", this.toggleBoard);
    boardCheck.addEventListener("click", function () { say(model.checkBoard()); });
    boardSolve.addEventListener("click", function () { boardDone(model.solveBoard()); });
    boardClear.addEventListener("click", function () { boardDone(model.clearBoard()); });
    this.stepBoardAlgorithm = function () {
      var result = model.stepBoardAlgorithm();
      appendLog(JSON.parse(result).log);
      boardDone(result);
    };
    boardStep.addEventListener("click", this.stepBoardAlgorithm);
    boardBlocking.addEventListener("click", function () { boardDone(model.showBlocking()); });
    placeTyped.addEventListener("click", function () { placed(model.placeTyped(typed.value)); });

    // The lab's keys, while the lab is shown: F6 a step, F5 run or pause,
    // Ctrl+R reset, Ctrl+Up and Ctrl+Down the speed.
    this.key = function (event) {
      if (event.key === "F1") showHelp();
      else if (event.key === "F6" && event.shiftKey) this.stepBack();
      else if (event.key === "F9") this.toggleBoard();
      else if (event.key === "F8") this.stepBoardAlgorithm();
      else if (event.key === "F6") this.step();
      else if (event.key === "F7") this.stepPhase();
      else if (event.key === "F5") this.runOrPause();
      else if (event.ctrlKey && (event.key === "r" || event.key === "R" || event.code === "KeyR")) this.reset();
      else if (event.ctrlKey && event.key === "ArrowUp") { speed.value = String(Number(speed.value) + 1); showSpeed(); }
      else if (event.ctrlKey && event.key === "ArrowDown") { speed.value = String(Number(speed.value) - 1); showSpeed(); }
      else return false;
      event.preventDefault();
      return true;
    };

    var chartNames = { title: t.kChartTitle, xTitle: t.kChartCycleAxis, measured: t.kChartMeasured };

    // A picture of the model's on a white canvas, as wide as the canvas
    // stands; `picture(width, height)` gives it for that size.
    function paint(target, least, picture) {
      var size = BanyanPicture.fit(target);
      if (size.width < least) return;
      var ctx = target.getContext("2d");
      ctx.setTransform(size.ratio, 0, 0, size.ratio, 0, 0);
      ctx.fillStyle = "#ffffff";
      ctx.fillRect(0, 0, size.width, size.height);
      BanyanPicture.draw(ctx, JSON.parse(picture(size.width, size.height)), 12);
    }

    // Room kept for the longest verdict at the width the message has, so
    // that no verdict moves what stands below it.
    var reservedFor = -1;
    function reserveMessage() {
      var width = message.clientWidth;
      if (width === reservedFor || width === 0) return;
      reservedFor = width;
      var probe = message.cloneNode(false);
      probe.removeAttribute("id");
      probe.removeAttribute("role");
      probe.style.cssText = "position:absolute;visibility:hidden;min-height:0;width:" + width + "px";
      probe.textContent = module.longestVerdict();
      message.parentNode.appendChild(probe);
      message.style.minHeight = probe.offsetHeight + "px";
      probe.remove();
    }

    this.redraw = function () {
      reserveMessage();
      model.setView(digits.checked, highlight, 1);
      paint(canvas, 1, function (w, h) { return model.picture(6, 6, w - 12, h - 12); });
      paint(histogram, 40, function (w, h) { return model.histogram(4, 4, w - 8, h - 8, 12); });
      BanyanChart.drawHistory(chart, JSON.parse(model.history()), chartNames);
    };

    this.counters = function () { return JSON.parse(model.counters()); };
    this.figuresText = function () { return figures.textContent; };
    this.runCycles = function (count) { appendLog(model.step(count)); show(); };

    // A link's scenario, opened as the window opens it; only what follows
    // is logged. The cycles that do not open at once follow a slice per
    // turn of the page's loop, so that it stays alive; any other action
    // ends them where they are.
    var openingTimer = null, lastSlice = 0;
    this.open = function (s) {
      var r = JSON.parse(model.open(s.scenario));
      if (r.problem) throw new Error(r.problem);
      showControls();
      typed.value = r.list;
      digits.checked = r.colourByDigit;
      highlight = -1;
      model.clearFocus();
      packetText.textContent = "";
      logState();
      say(r.message || "");
      show();
      lastSlice = 0;
      showOpening(null);
      if (!JSON.parse(model.catchingUp()).done) scheduleOpening();
    };
    function scheduleOpening() {
      if (openingTimer === null) openingTimer = setTimeout(continueOpening, 0);
    }
    function continueOpening() {
      openingTimer = null;
      var start = performance.now();
      var r = JSON.parse(model.catchUp(lastSlice));
      lastSlice = (performance.now() - start) / 1000;
      if (r.message) say(r.message);
      show();
      showOpening(r.done ? null : r);
      if (!r.done) scheduleOpening();
    }
    function showOpening(r) {
      opening.hidden = !r;
      if (!r) return;
      openingText.textContent = r.text;
      openingBar.value = r.total > 0 ? r.reached / r.total : 0;
      openingBar.setAttribute("aria-valuetext", r.text);
    }
    function stopOpeningNow() {
      var said = model.stopCatchingUp();
      showOpening(null);
      if (said) say(said);
    }
    stopOpening.addEventListener("click", stopOpeningNow);
    // Esc stops it wherever the focus is, as the window's shortcut does.
    document.addEventListener("keydown", function (event) {
      if (event.key === "Escape" && !opening.hidden) {
        event.preventDefault();
        event.stopPropagation();
        stopOpeningNow();
      }
    }, true);
    this.openingDone = function () { return opening.hidden; };
    this.scenario = function () { return model.scenario(); };

    // Pointing at a packet tells its way; a click highlights its
    // destination's packets, another shows them all.
    var highlight = -1;
    function packetUnder(event) {
      var box = canvas.getBoundingClientRect();
      return JSON.parse(model.packetAt(6, 6, box.width - 12, box.height - 12,
                                       event.clientX - box.left, event.clientY - box.top));
    }
    canvas.addEventListener("mousemove", function (event) {
      var p = packetUnder(event);
      canvas.title = p.text || "";
    });
    canvas.addEventListener("click", function (event) {
      if (model.boardOn()) {
        var box = canvas.getBoundingClientRect();
        boardDone(model.actOnBoardAt(6, 6, box.width - 12, box.height - 12,
                                     event.clientX - box.left, event.clientY - box.top));
        return;
      }
      var p = packetUnder(event);
      highlight = p.text === undefined || p.destination === highlight ? -1 : p.destination;
      self.redraw();
    });
    // The keyboard's way to the same: the arrows step from packet to packet
    // (framed in the picture, told below it and to a screen reader), Enter
    // or Space highlights the packet's destination as a click does, Escape
    // lets go of both.
    var focused = null;
    function focusStep(step) {
      var box = canvas.getBoundingClientRect();
      focused = JSON.parse(model.focusPacket(6, 6, box.width - 12, box.height - 12, step));
      packetText.textContent = focused.text || t.kNoPacketShown;
      self.redraw();
    }
    canvas.addEventListener("keydown", function (event) {
      if (event.ctrlKey || event.altKey || event.metaKey) return;
      if (model.boardOn()) {
        // The board's targets: inputs, elements, outputs, in turn.
        if (event.key === "ArrowRight" || event.key === "ArrowDown") packetText.textContent = model.focusBoard(1);
        else if (event.key === "ArrowLeft" || event.key === "ArrowUp") packetText.textContent = model.focusBoard(-1);
        else if (event.key === "Home") packetText.textContent = model.focusBoard(0);
        else if (event.key === "Enter" || event.key === " ") {
          boardDone(model.actOnBoardFocus());
          packetText.textContent = model.boardTargetText();
        } else return;
        event.preventDefault();
        self.redraw();
        return;
      }
      if (event.key === "ArrowRight" || event.key === "ArrowDown") focusStep(1);
      else if (event.key === "ArrowLeft" || event.key === "ArrowUp") focusStep(-1);
      else if (event.key === "Home") { model.clearFocus(); focusStep(0); }
      else if ((event.key === "Enter" || event.key === " ") && focused && focused.text !== undefined) {
        highlight = focused.destination === highlight ? -1 : focused.destination;
        self.redraw();
      } else if (event.key === "Escape") {
        model.clearFocus();
        focused = null;
        highlight = -1;
        packetText.textContent = "";
        self.redraw();
      } else return;
      event.preventDefault();
    });
    digits.addEventListener("change", function () { self.redraw(); });

    function download(name, type, data) {
      var link = el("a", { download: name, href: URL.createObjectURL(new Blob([data], { type: type })) });
      document.body.appendChild(link);
      link.click();
      link.remove();
    }
    // Pictures saved are slides, 16:9 with the settings and cycle across the
    // top, as the window saves them, at the core's size and scale.
    var SLIDE = texts.slide;
    savePicture.addEventListener("click", function () {
      var ops = JSON.parse(model.slide(SLIDE.width, SLIDE.height));
      var slide = document.createElement("canvas");
      slide.width = SLIDE.scale * SLIDE.width;
      slide.height = SLIDE.scale * SLIDE.height;
      var ctx = slide.getContext("2d");
      ctx.setTransform(SLIDE.scale, 0, 0, SLIDE.scale, 0, 0);
      ctx.fillStyle = "#ffffff";
      ctx.fillRect(0, 0, SLIDE.width, SLIDE.height);
      BanyanPicture.draw(ctx, ops, 12);
      slide.toBlob(function (blob) { download("network.png", "image/png", blob); });
    });
    savePictureSvg.addEventListener("click", function () {
      var ops = JSON.parse(model.slide(SLIDE.width, SLIDE.height));
      download("network.svg", "image/svg+xml", BanyanPicture.toSvg(ops, SLIDE.width, SLIDE.height, 12));
    });
    saveChart.addEventListener("click", function () {
      var slide = document.createElement("canvas");
      BanyanChart.drawHistory(slide, JSON.parse(model.history()), chartNames,
                              { width: SLIDE.width, height: SLIDE.height, ratio: SLIDE.scale });
      slide.toBlob(function (blob) { download("throughput.png", "image/png", blob); });
    });
    saveFigures.addEventListener("click", function () { download("figures.csv", "text/csv", model.figuresCsv()); });
    saveHistory.addEventListener("click", function () { download("throughput.csv", "text/csv", model.historyCsv()); });
    saveLog.addEventListener("click", function () { download("log.txt", "text/plain", log.value); });

    // The help: a legend of every mark, drawn as the pictures draw them, and
    // the keys.
    function showHelp() {
      var legend = JSON.parse(module.legend(14));
      legendCanvas.style.width = "760px";
      legendCanvas.style.height = Math.ceil(legend.height + 4) + "px";
      if (!help.open) help.showModal();
      var size = BanyanPicture.fit(legendCanvas);
      var ctx = legendCanvas.getContext("2d");
      ctx.setTransform(size.ratio, 0, 0, size.ratio, 2 * size.ratio, 2 * size.ratio);
      ctx.fillStyle = "#ffffff";
      ctx.fillRect(-2, -2, size.width, size.height);
      BanyanPicture.draw(ctx, legend.picture, 14);
    }
    helpButton.addEventListener("click", showHelp);
    helpClose.addEventListener("click", function () { help.close(); });
    this.showHelp = showHelp;

    showControls();
    logState();
    showSpeed();
    show();
  }

  return { Lab: Lab };
})();
