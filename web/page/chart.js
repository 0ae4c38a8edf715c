// Charts on a canvas: the lab's throughput since the counting began, and a
// load study's panels as the study decided them (series, intervals, theory).
"use strict";

var BanyanChart = (function () {
  var SANS = '"Liberation Sans", Arimo, Arial, "DejaVu Sans", sans-serif';
  // One colour per configuration, told apart by colour-blind viewers too
  // (Okabe and Ito's palette).
  var COLOURS = ["#0072b2", "#d55e00", "#009e73", "#cc79a7", "#e69f00", "#56b4e9", "#000000"];

  // Ticks at 1, 2 or 5 times a power of ten, about `count` of them, each
  // written with as many decimals as its step needs and no more.
  function niceTicks(min, max, count) {
    if (!(max > min)) max = min + 1;
    var raw = (max - min) / Math.max(1, count);
    var power = Math.pow(10, Math.floor(Math.log10(raw)));
    var step = [1, 2, 5, 10].map(function (m) { return m * power; })
                            .find(function (s) { return s >= raw; });
    var decimals = Math.max(0, -Math.floor(Math.log10(step) + 1e-9));
    var ticks = [];
    for (var v = Math.ceil(min / step - 1e-9) * step; v <= max + step * 1e-9; v += step) {
      ticks.push({ value: v, text: v.toFixed(decimals) });
    }
    return ticks;
  }

  // The canvas sized as it stands on the page, or to `fixed` (CSS pixels
  // and a ratio) for a file.
  function setup(canvas, fixed) {
    var size = fixed || BanyanPicture.fit(canvas);
    if (fixed) {
      canvas.width = Math.round(fixed.width * fixed.ratio);
      canvas.height = Math.round(fixed.height * fixed.ratio);
    }
    var ctx = canvas.getContext("2d");
    ctx.setTransform(size.ratio, 0, 0, size.ratio, 0, 0);
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, size.width, size.height);
    return { ctx: ctx, width: size.width, height: size.height };
  }

  // A text broken at its spaces into lines no wider than `width` in the
  // context's font (a word wider than that stands on a line of its own).
  function wrap(ctx, text, width) {
    var lines = [], line = "";
    text.split(" ").forEach(function (word) {
      var longer = line ? line + " " + word : word;
      if (line && ctx.measureText(longer).width > width) {
        lines.push(line);
        line = word;
      } else {
        line = longer;
      }
    });
    if (line) lines.push(line);
    return lines;
  }

  // One panel: axes with their ticks and titles, then each series.
  function panel(ctx, box, plan) {
    var font = plan.font || Math.max(11, Math.min(15, box.h / 18));
    ctx.font = "bold " + font + "px " + SANS;
    ctx.fillStyle = "#000";
    ctx.textAlign = "center";
    ctx.textBaseline = "top";
    ctx.fillText(plan.title, box.x + box.w / 2, box.y + 2, box.w - 4);
    ctx.font = font + "px " + SANS;
    // The legend's lines, worked out first: the plot takes what they leave.
    var legend = [], line = [], used = 0, room = box.w - font * 4.6;
    plan.series.forEach(function (s) {
      var w = ctx.measureText(s.name).width + 30;
      if (line.length && used + w > room) { legend.push(line); line = []; used = 0; }
      line.push({ series: s, width: w });
      used += w;
    });
    if (line.length) legend.push(line);
    var plot = { x: box.x + font * 3.6, y: box.y + font * 2, w: 0, h: 0 };
    plot.h = box.y + box.h - plot.y - font * (3.0 + 1.35 * legend.length);
    // The y title runs along the plot's height, in as many lines as it
    // needs there, never over the panel's title; the plot gives way.
    var yLines = plan.yTitle ? wrap(ctx, plan.yTitle, Math.max(plot.h, font * 4)) : [];
    plot.x += Math.max(0, yLines.length - 1) * font * 1.15;
    plot.w = box.x + box.w - plot.x - font;
    if (plot.w < 20 || plot.h < 20) return;
    var yTicks, yTop, yBottom;
    if (plan.logY) {
      // Delays over more than a decade: 1, 2 and 5 times the powers of ten.
      var lowest = Infinity;
      plan.series.forEach(function (s) {
        s.points.forEach(function (p) { if (p[1] > 0 && p[1] < lowest) lowest = p[1]; });
      });
      yBottom = Math.pow(10, Math.floor(Math.log10(isFinite(lowest) ? lowest : 1)));
      yTop = Math.pow(10, Math.ceil(Math.log10(Math.max(plan.yMax, yBottom * 10))));
      yTicks = [];
      for (var d = yBottom; d <= yTop * 1.0001; d *= 10) {
        [1, 2, 5].forEach(function (k) {
          var v = d * k;
          if (v <= yTop * 1.0001) yTicks.push({ value: v, text: String(Number(v.toPrecision(6))) });
        });
      }
    } else {
      yTicks = niceTicks(plan.yMin || 0, plan.yMax, Math.max(2, Math.floor(plot.h / (font * 2.5))));
      yTop = Math.max(plan.yMax, yTicks[yTicks.length - 1].value);
      yBottom = plan.yMin || 0;
    }
    var xTicks = niceTicks(plan.xMin, plan.xMax, Math.max(2, Math.floor(plot.w / (font * 4.5))));
    if (plan.wholeX) xTicks = xTicks.filter(function (tk) { return Math.abs(tk.value - Math.round(tk.value)) < 1e-9; });
    var X = function (v) { return plot.x + (v - plan.xMin) / (plan.xMax - plan.xMin || 1) * plot.w; };
    var Y = plan.logY
      ? function (v) {
          return plot.y + plot.h - (Math.log10(Math.max(v, yBottom)) - Math.log10(yBottom)) /
                                   (Math.log10(yTop) - Math.log10(yBottom)) * plot.h;
        }
      : function (v) { return plot.y + plot.h - (v - yBottom) / (yTop - yBottom) * plot.h; };
    ctx.strokeStyle = "#d0d0d0";
    ctx.lineWidth = 1;
    ctx.setLineDash([]);
    ctx.textAlign = "right";
    ctx.textBaseline = "middle";
    yTicks.forEach(function (tk) {
      var y = Math.round(Y(tk.value)) + 0.5;
      ctx.beginPath(); ctx.moveTo(plot.x, y); ctx.lineTo(plot.x + plot.w, y); ctx.stroke();
      ctx.fillText(tk.text, plot.x - 4, y);
    });
    ctx.textAlign = "center";
    ctx.textBaseline = "top";
    xTicks.forEach(function (tk) {
      var x = Math.round(X(tk.value)) + 0.5;
      ctx.beginPath(); ctx.moveTo(x, plot.y); ctx.lineTo(x, plot.y + plot.h); ctx.stroke();
      ctx.fillText(tk.text, x, plot.y + plot.h + 3);
    });
    ctx.strokeStyle = "#000";
    ctx.strokeRect(plot.x + 0.5, plot.y + 0.5, plot.w, plot.h);
    ctx.fillText(plan.xTitle, plot.x + plot.w / 2, plot.y + plot.h + font * 1.4);
    yLines.forEach(function (text, i) {
      ctx.save();
      ctx.translate(box.x + 2 + i * font * 1.15, plot.y + plot.h / 2);
      ctx.rotate(-Math.PI / 2);
      ctx.fillText(text, 0, 0);
      ctx.restore();
    });
    ctx.save();
    ctx.beginPath();
    ctx.rect(plot.x, plot.y, plot.w, plot.h);
    ctx.clip();
    plan.series.forEach(function (s) {
      ctx.strokeStyle = s.colour;
      ctx.fillStyle = s.colour;
      ctx.lineWidth = s.width || 2;
      ctx.setLineDash(s.dash || []);
      ctx.beginPath();
      var started = false;
      s.points.forEach(function (p) {
        if (p[1] === null || !isFinite(p[1])) { started = false; return; }
        if (!started) ctx.moveTo(X(p[0]), Y(p[1])); else ctx.lineTo(X(p[0]), Y(p[1]));
        started = true;
      });
      ctx.stroke();
      ctx.setLineDash([]);
      if (s.markers) {
        s.points.forEach(function (p) {
          if (p[1] === null) return;
          if (p[2] !== null && p[3] !== null && p[2] !== undefined) {
            ctx.lineWidth = 1.5;
            ctx.beginPath();
            ctx.moveTo(X(p[0]), Y(p[2])); ctx.lineTo(X(p[0]), Y(p[3]));
            ctx.stroke();
          }
          ctx.beginPath();
          ctx.arc(X(p[0]), Y(p[1]), 3, 0, 2 * Math.PI);
          ctx.fill();
        });
      }
    });
    ctx.restore();
    // The legend, under the axis title.
    ctx.font = font + "px " + SANS;
    ctx.textAlign = "left";
    ctx.textBaseline = "middle";
    legend.forEach(function (entries, row) {
      var lx = plot.x, ly = plot.y + plot.h + font * (3.0 + 1.35 * row);
      entries.forEach(function (entry) {
        var s = entry.series;
        ctx.strokeStyle = s.colour;
        ctx.lineWidth = 2;
        ctx.setLineDash(s.dash || []);
        ctx.beginPath(); ctx.moveTo(lx, ly); ctx.lineTo(lx + 18, ly); ctx.stroke();
        ctx.setLineDash([]);
        ctx.fillStyle = "#000";
        ctx.fillText(s.name, lx + 22, ly);
        lx += entry.width;
      });
    });
  }

  // The lab's chart: measured throughput since the counting began, with the
  // fabric's own theory at the same load (one line or two, named).
  // With `slide`, a file's 16:9 size, in type for the back of the room.
  function drawHistory(canvas, history, names, slide) {
    var c = setup(canvas, slide);
    if (c.width < 40 || c.height < 40) return;
    var points = history.points;
    var last = points.length ? points[points.length - 1][0] : 0;
    var xMax = Math.max(10, last);
    var flat = function (v) { return [[0, v], [xMax, v]]; };
    panel(c.ctx, { x: 0, y: 0, w: c.width, h: c.height }, {
      title: names.title, xTitle: names.xTitle, xMin: 0, xMax: xMax, yMax: 1,
      font: slide ? Math.round(slide.height / 32) : undefined,
      series: [
        { name: names.measured, colour: COLOURS[0], points: points },
      ].concat(history.theory.map(function (line, i) {
        return { name: line.name, colour: i === 0 ? "#000000" : "#777777", dash: [6, 4], width: 1.5,
                 points: flat(line.value) };
      })),
    });
  }

  // A study's charts, as banyan-load decided them: its panels side by side
  // where the page is wide, one under the other where it is narrow.
  function drawStudy(canvas, chart) {
    var c = setup(canvas);
    var columns = c.width >= 900 ? 2 : 1;
    var rows = Math.ceil(chart.panels.length / columns);
    c.ctx.font = "bold 15px " + SANS;
    c.ctx.fillStyle = "#000";
    c.ctx.textAlign = "center";
    c.ctx.textBaseline = "top";
    // The heading in whole lines, as many as the width needs.
    var heading = chart.title ? wrap(c.ctx, chart.title, c.width - 8) : [];
    heading.forEach(function (text, i) { c.ctx.fillText(text, c.width / 2, 2 + i * 19); });
    var top = 6 + Math.max(1, heading.length) * 19;
    var w = c.width / columns, h = (c.height - top) / Math.max(1, rows);
    chart.panels.forEach(function (p, i) {
      var yMax = p.yMax;
      panel(c.ctx, { x: (i % columns) * w, y: top + Math.floor(i / columns) * h, w: w, h: h }, {
        title: p.title, xTitle: p.xTitle, yTitle: p.yTitle, xMin: p.xMin, xMax: p.xMax, yMax: yMax,
        wholeX: p.wholeX, logY: p.logY,
        series: p.series.map(function (s) {
          var theory = s.kind === "theory";
          return {
            name: s.name,
            colour: theory ? "#000000" : COLOURS[((s.style % COLOURS.length) + COLOURS.length) % COLOURS.length],
            dash: theory ? (s.style < 0 ? [2, 3] : [6, 4]) : s.kind === "percentile" ? [5, 3] :
                  s.kind === "secondary" ? [8, 3, 2, 3] : [],
            width: theory ? 1.5 : 2,
            markers: !theory,
            points: s.points,
          };
        }),
      });
    });
  }

  return { drawHistory: drawHistory, drawStudy: drawStudy, niceTicks: niceTicks };
})();
