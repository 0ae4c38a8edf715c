// The page: loads the model, makes the three views (the designed exercise,
// the lab, the load study), opens the state a link carries, and gives every
// view a link to its own state.
"use strict";

(function () {
  // The page's own texts; the model's views bring theirs from the model.
  var PAGE = {
    tabExercise: "Упражнение 8×8",
    tabStudy: "Исследование нагрузки",
    link: "Ссылка на это состояние",
    linkLabel: "Ссылка:",
    badLink: "Ссылка не прочитана:",
    badLinkTail: "Открыто то, что страница показывает сначала.",
    loading: "Загрузка модели…",
    noWasm: "Этот браузер не выполняет WebAssembly, а без него страница работать не может.",
    failed: "Ошибка страницы:",
    studyArguments: "Аргументы banyan-load:",
    studyArgumentsDescription:
        "Те же параметры, что у программы banyan-load: --fabric, --stages, --buffer, --load, --cycles, --seed и другие",
    studyRun: "Запустить",
    studyStop: "Остановить",
    studySave: "Сохранить CSV",
    studyProgress: "Ход расчёта",
    studyTable: "Таблица результатов",
    studyChart: "Графики результатов",
    studyDone: "Расчёт окончен.",
    studyRunning: "Считаются точки нагрузки:",
    studyFailed: "Расчёт прерван:",
    studyFormTitle: "Что измерить",
    studyFormPartial: "Не все аргументы строки есть в форме: остальные стоят в ней, как написаны.",
    studyStopped: "Расчёт остановлен.",
    studyAsk: "Расчёт по ссылке ещё не начат: он займёт ядра процессора, пока идёт. Нажмите «Запустить».",
  };

  var notice = document.getElementById("notice");
  function say(text) {
    notice.textContent = text;
    notice.hidden = !text;
  }
  window.addEventListener("error", function (event) { say(PAGE.failed + " " + event.message); });
  window.addEventListener("unhandledrejection", function (event) {
    say(PAGE.failed + " " + String(event.reason && event.reason.message || event.reason));
  });

  if (typeof WebAssembly !== "object") {
    say(PAGE.noWasm);
    return;
  }
  say(PAGE.loading);

  // The single file carries the model's script as text, to run here and in
  // the workers alike; the served page loads it beside itself.
  var moduleSource = document.getElementById("banyan-module-source");
  var workerSource = document.getElementById("banyan-worker-source");
  if (moduleSource) (0, eval)(moduleSource.textContent);  // eslint-disable-line no-eval
  function makeWorker() {
    if (moduleSource && workerSource) {
      var blob = new Blob([moduleSource.textContent, "\n", workerSource.textContent],
                          { type: "text/javascript" });
      return new Worker(URL.createObjectURL(blob));
    }
    return new Worker("study_worker.js");
  }

  // eslint-disable-next-line no-undef
  BanyanModule().then(function (module) {
    var texts = JSON.parse(module.texts());
    document.title = texts.window.kTitle;
    document.getElementById("title").textContent = texts.window.kTitle;

    var views = {
      exercise: new BanyanExercise.Exercise(module, texts, document.getElementById("view-exercise")),
      lab: new BanyanLab.Lab(module, texts, document.getElementById("view-lab")),
      study: new BanyanStudy.Study(module, PAGE, document.getElementById("view-study"), makeWorker),
    };
    var names = { exercise: PAGE.tabExercise, lab: texts.lab.kTitle, study: PAGE.tabStudy };
    var current = "exercise";
    var tabs = {};
    var tablist = document.getElementById("tabs");
    Object.keys(views).forEach(function (name) {
      var tab = document.createElement("button");
      tab.type = "button";
      tab.id = "tab-" + name;
      tab.setAttribute("role", "tab");
      tab.setAttribute("aria-controls", "view-" + name);
      tab.textContent = names[name];
      tab.addEventListener("click", function () { show(name, true); });
      tablist.appendChild(tab);
      tabs[name] = tab;
      document.getElementById("view-" + name).setAttribute("aria-labelledby", tab.id);
    });
    // Arrow keys move between the tabs, round from the last to the first,
    // and Home and End go to the first and the last, as in any tab list.
    tablist.addEventListener("keydown", function (event) {
      var order = Object.keys(views);
      var at = order.indexOf(current);
      var next = null;
      if (event.key === "ArrowRight") next = order[(at + 1) % order.length];
      if (event.key === "ArrowLeft") next = order[(at + order.length - 1) % order.length];
      if (event.key === "Home") next = order[0];
      if (event.key === "End") next = order[order.length - 1];
      if (next === null) return;
      show(next, true);
      tabs[next].focus();
      event.preventDefault();
    });

    function show(name, focusTab) {
      current = name;
      Object.keys(views).forEach(function (n) {
        var on = n === name;
        tabs[n].setAttribute("aria-selected", on ? "true" : "false");
        tabs[n].tabIndex = on ? 0 : -1;
        document.getElementById("view-" + n).hidden = !on;
      });
      views[name].redraw();
      if (!focusTab && views[name].focusFirst) views[name].focusFirst();
    }

    // A link's state: the view it names, opened as the link says; a link
    // that is not a scenario gets the page's defaults and a clear message.
    function openLink() {
      var hash = location.hash.replace(/^#/, "");
      if (!hash) return false;
      var s = JSON.parse(module.readScenario(hash));
      if (s.problem) {
        say(PAGE.badLink + " " + s.problem + " " + PAGE.badLinkTail);
        return false;
      }
      // A good link takes the place of a bad one's notice.
      say("");
      show(s.view, true);
      views[s.view].open(s);
      return true;
    }

    var linkButton = document.getElementById("link");
    var linkText = document.getElementById("link-text");
    linkButton.textContent = PAGE.link;
    document.getElementById("link-label").textContent = PAGE.linkLabel;
    linkButton.addEventListener("click", function () {
      var url = location.href.replace(/#.*$/, "") + "#" + views[current].scenario();
      history.replaceState(null, "", url);
      linkText.value = url;
      linkText.parentNode.hidden = false;
      linkText.select();
      if (navigator.clipboard) navigator.clipboard.writeText(url).catch(function () {});
    });

    document.addEventListener("keydown", function (event) {
      if (current === "lab") views.lab.key(event);
    });
    var redrawPending = false;
    window.addEventListener("resize", function () {
      if (redrawPending) return;
      redrawPending = true;
      requestAnimationFrame(function () {
        redrawPending = false;
        views[current].redraw();
      });
    });
    window.addEventListener("hashchange", openLink);

    say("");
    show("exercise", true);
    openLink();
    // For tests and the curious: the views, as the page made them.
    window.banyan = { module: module, views: views, show: show, texts: texts, ready: true,
                      readyAt: performance.now() };
    document.body.setAttribute("data-ready", "true");
  });
})();
