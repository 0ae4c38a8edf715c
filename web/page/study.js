// The load study in the page: banyan-load's own arguments, its load points
// run in Web Workers so that the page stays responsive, and its table, CSV
// and charts made by the same code as banyan-load's.
"use strict";

var BanyanStudy = (function () {
  function Study(module, page, root, makeWorker) {
    var self = this;
    var workers = [], jobs = [], records = [], done = 0, running = false, args = "";

    function el(tag, attributes, text) {
      var node = document.createElement(tag);
      for (var key in attributes) node.setAttribute(key, attributes[key]);
      if (text !== undefined) node.textContent = text;
      return node;
    }
    root.innerHTML = "";
    // The arguments as a form, in the lab's words: each field writes its
    // option into the text below, which stays for those who know them.
    var fieldsBox = el("fieldset", { class: "study-fields" });
    fieldsBox.appendChild(el("legend", {}, page.studyFormTitle));
    // Its room kept while it is not shown: appearing as the field is left,
    // it would move the button under the pointer between press and release.
    var formNote = el("p", { id: "study-form-note", class: "note" }, page.studyFormPartial);
    var fieldControls = {};
    JSON.parse(module.studyForm("")).fields.forEach(function (f) {
      var id = "study-" + f.key;
      var control = f.items.length
        ? el("select", { id: id })
        : el("input", { id: id, autocomplete: "off", spellcheck: "false",
                        inputmode: f.key === "stages" ? "text" : "decimal" });
      var wrap = el("label", { class: "study-field", for: id });
      wrap.appendChild(el("span", {}, f.label));
      wrap.appendChild(control);
      fieldsBox.appendChild(wrap);
      fieldControls[f.key] = control;
      control.addEventListener("change", function () {
        input.value = module.writeStudyForm(input.value, f.key, control.value);
        argumentsChanged();
      });
    });
    fieldsBox.appendChild(formNote);
    root.appendChild(fieldsBox);
    // Every field as the arguments set it.
    function showForm() {
      var form = JSON.parse(module.studyForm(input.value));
      formNote.style.visibility = form.whole ? "hidden" : "visible";
      form.fields.forEach(function (f) {
        var control = fieldControls[f.key];
        if (f.items.length) {
          var values = f.items.map(function (item) { return item.value; });
          var shown = Array.prototype.map.call(control.options, function (o) { return o.value; });
          if (shown.join() !== values.join()) {
            control.innerHTML = "";
            f.items.forEach(function (item) {
              control.appendChild(el("option", { value: item.value }, item.label));
            });
          }
        }
        control.value = f.value;
        control.disabled = !f.enabled;
      });
    }
    function argumentsChanged() {
      showForm();
      keepRoom(input.value);
      var plan = JSON.parse(module.studyPlan(input.value));
      status.textContent = plan.refusal || "";
      status.title = plan.problem || "";
    }
    var form = el("div", { class: "study-form" });
    var label = el("label", { for: "study-args" }, page.studyArguments);
    var input = el("input", { id: "study-args", autocomplete: "off", spellcheck: "false",
                              "aria-description": page.studyArgumentsDescription });
    input.value = JSON.parse(module.readScenario("view=study")).args;  // the model's default
    var run = el("button", { type: "button", id: "study-run" }, page.studyRun);
    var stop = el("button", { type: "button", id: "study-stop", disabled: "" }, page.studyStop);
    var save = el("a", { id: "study-csv", download: "banyan-load.csv", class: "button", hidden: "" },
                  page.studySave);
    [label, input, run, stop, save].forEach(function (n) { form.appendChild(n); });
    root.appendChild(form);
    var command = el("p", { id: "study-command", class: "command" });
    root.appendChild(command);
    var progress = el("progress", { id: "study-progress", max: "1", value: "0", "aria-label": page.studyProgress });
    root.appendChild(progress);
    var status = el("p", { id: "study-status", role: "status" });
    root.appendChild(status);
    var table = el("pre", { id: "study-table", tabindex: "0", "aria-label": page.studyTable });
    root.appendChild(table);
    var chart = el("canvas", { id: "study-chart", role: "img", "aria-label": page.studyChart });
    root.appendChild(chart);
    // Below the charts, so that warnings arriving with the results move
    // nothing (the table's rows mark the points they are about).
    var warnings = el("pre", { id: "study-warnings", class: "warnings" });
    root.appendChild(warnings);
    var lastChart = null;
    keepRoom(input.value);
    showForm();

    function stopWorkers() {
      workers.forEach(function (w) { w.terminate(); });
      workers = [];
      running = false;
      run.disabled = false;
      stop.disabled = true;
    }

    function finish() {
      stopWorkers();
      var report = JSON.parse(module.studyReport(args, records.join("\n")));
      if (report.problem) { status.textContent = report.problem; return; }
      table.textContent = report.table;
      warnings.textContent = report.warnings;
      lastChart = report.chart;
      BanyanChart.drawStudy(chart, lastChart);
      save.href = URL.createObjectURL(new Blob([report.csv], { type: "text/csv" }));
      save.hidden = false;
      status.textContent = page.studyDone;
    }

    function next(worker) {
      var job = jobs.shift();
      if (job) worker.postMessage(job);
    }

    function startWorker() {
      var worker = makeWorker();
      worker.onmessage = function (event) {
        var m = event.data;
        if (m.type === "error") {
          stopWorkers();
          status.textContent = page.studyFailed + " " + m.message;
          return;
        }
        records[m.id] = m.record;
        ++done;
        progress.value = done / records.length;
        status.textContent = page.studyRunning + " " + done + " / " + records.length;
        if (done === records.length) finish();
        else next(worker);
      };
      worker.onerror = function (event) {
        stopWorkers();
        status.textContent = page.studyFailed + " " + (event.message || "");
      };
      workers.push(worker);
      return worker;
    }

    // The lines a study's table will take, kept from the moment its
    // arguments stand in the field, so that nothing below moves when the
    // table arrives: a heading, the columns' names and a note a study, and a
    // row a load, at the table's own line height.
    function keepRoom(text) {
      var plan = JSON.parse(module.studyPlan(text));
      if (plan.problem !== undefined || plan.message !== undefined) return;
      table.style.minHeight = 1.2 * plan.studies.length * (plan.loads.length + 3) + "em";
    }
    input.addEventListener("change", argumentsChanged);

    this.start = function () {
      if (running) stopWorkers();
      args = input.value;
      command.textContent = "banyan-load " + args;
      keepRoom(args);
      table.textContent = "";
      warnings.textContent = "";
      save.hidden = true;
      lastChart = null;
      BanyanChart.drawStudy(chart, { title: "", panels: [] });
      var plan = JSON.parse(module.studyPlan(args));
      if (plan.problem !== undefined || plan.message !== undefined) {
        status.textContent = plan.refusal || "";
        status.title = plan.problem || "";
        table.textContent = plan.message || "";
        return;
      }
      jobs = [];
      records = [];
      done = 0;
      for (var s = 0; s < plan.studies.length; ++s) {
        for (var l = 0; l < plan.loads.length; ++l) {
          jobs.push({ type: "point", id: records.length, args: args, study: s, load: l });
          records.push(null);
        }
      }
      progress.value = 0;
      status.textContent = page.studyRunning + " 0 / " + records.length;
      running = true;
      run.disabled = true;
      stop.disabled = false;
      var count = Math.max(1, Math.min(jobs.length, (navigator.hardwareConcurrency || 2) - 1, 8));
      for (var i = 0; i < count; ++i) next(startWorker());
    };
    run.addEventListener("click", this.start);
    input.addEventListener("keydown", function (e) { if (e.key === "Enter") self.start(); });
    stop.addEventListener("click", function () {
      stopWorkers();
      status.textContent = page.studyStopped;
    });

    this.redraw = function () { if (lastChart) BanyanChart.drawStudy(chart, lastChart); };
    this.scenario = function () { return module.writeStudyScenario(input.value); };
    // A link fills the arguments in and waits to be asked: a study can keep
    // every core busy for as long as it runs.
    this.open = function (s) {
      if (running) stopWorkers();
      input.value = s.args;
      keepRoom(s.args);
      showForm();
      command.textContent = "banyan-load " + s.args;
      table.textContent = "";
      warnings.textContent = "";
      status.textContent = page.studyAsk;
    };
    this.table = function () { return table.textContent; };
    this.csv = function () { return save.href; };
  }

  return { Study: Study };
})();
