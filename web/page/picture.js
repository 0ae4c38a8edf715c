// Replays a picture (the model's list of fills, boxes, lines and anchored
// texts) on a canvas, as the desktop's Qt painter replays the same list.
"use strict";

var BanyanPicture = (function () {
  var SANS = '"MS Sans Serif", "Liberation Sans", Arimo, Arial, "DejaVu Sans", sans-serif';

  // Fills the pixels [x0, x1) x [y0, y1) of the picture, their edges moved
  // to the screen's nearest pixel edges and at least one pixel thick, so
  // that the design's 1- and 2-px lines stay crisp at any scale. The caller
  // has set the screen's own transform and the colour.
  function band(ctx, m, x0, y0, x1, y1) {
    var X0 = Math.round(m.a * x0 + m.e), X1 = Math.round(m.a * x1 + m.e);
    var Y0 = Math.round(m.d * y0 + m.f), Y1 = Math.round(m.d * y1 + m.f);
    if (X1 <= X0) X1 = X0 + 1;
    if (Y1 <= Y0) Y1 = Y0 + 1;
    ctx.fillRect(X0, Y0, X1 - X0, Y1 - Y0);
  }

  // A level or upright line by the design's convention, as bands of pixels:
  // from the start up to, not including, the end; its own row (column) and,
  // 2 px wide, the one before; dotted, one pixel of every three. Drawn in
  // the screen's pixels, with `m` the picture's transform.
  function designLine(ctx, m, op) {
    var across = op.width >= 1.5 ? [-1, 1] : [0, 1];
    var level = op.y1 === op.y2;
    var from = level ? op.x1 : op.y1, to = level ? op.x2 : op.y2;
    var lo = to >= from ? from : to + 1, hi = to >= from ? to : from + 1;
    var at = level ? op.y1 : op.x1;
    var dot = op.dash === "dotted" ? op.width : 0, period = 3 * op.width;
    var paint = function (a, b) {
      if (level) band(ctx, m, a, at + across[0], b, at + across[1]);
      else band(ctx, m, at + across[0], a, at + across[1], b);
    };
    ctx.fillStyle = op.stroke;
    if (!dot) {
      if (hi > lo) paint(lo, hi);
    } else {
      // Dots run from the line's start in its own direction.
      for (var k = 0; ; ++k) {
        var a = to >= from ? from + k * period : from + 1 - k * period - dot;
        if (to >= from ? a >= hi : a + dot <= lo) break;
        paint(Math.max(a, lo), Math.min(a + dot, hi));
      }
    }
  }

  // A box's outline, centred on its edges, as four bands; the caller has set
  // the colour.
  function boxEdges(ctx, m, op) {
    var half = op.width / 2;
    var left = op.x - half, right = op.x + op.w + half, top = op.y - half, bottom = op.y + op.h + half;
    band(ctx, m, left, top, right, top + op.width);
    band(ctx, m, left, bottom - op.width, right, bottom);
    band(ctx, m, left, top, left + op.width, bottom);
    band(ctx, m, right - op.width, top, right, bottom);
  }

  // A crisp level or upright line: on whole pixels of the screen, as the
  // desktop draws it; the caller has set the colour.
  function crispLine(ctx, m, op) {
    var half = op.width / 2;
    if (op.y1 === op.y2) {
      band(ctx, m, Math.min(op.x1, op.x2), op.y1 - half, Math.max(op.x1, op.x2), op.y1 + half);
    } else {
      band(ctx, m, op.x1 - half, Math.min(op.y1, op.y2), op.x1 + half, Math.max(op.y1, op.y2));
    }
  }

  // A font's measures: whole pixels for the host's own font, as the design's
  // grid has them; as measured for a sized one.
  function Fonts(ctx, hostPixels) {
    var current = null, metrics = null;
    this.select = function (op) {
      var whole = !(op.size > 0);
      var key = (op.bold ? "b" : "") + (whole ? "h" : op.size);
      if (key === current) return;
      current = key;
      var px = whole ? hostPixels : Math.floor(op.size);
      ctx.font = (op.bold ? "bold " : "") + px + "px " + SANS;
      var m = ctx.measureText("Mg");
      var ascent = m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : px * 0.9;
      var descent = m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : px * 0.25;
      if (whole) {
        ascent = Math.round(ascent);
        descent = Math.round(descent);
      }
      metrics = { whole: whole, ascent: ascent, height: ascent + descent };
    };
    this.advance = function (text) {
      var w = ctx.measureText(text).width;
      return metrics.whole ? Math.round(w) : w;
    };
    this.metrics = function () { return metrics; };
  }

  // Where a text operation's text stands in the font selected for it: its
  // left edge and baseline from its anchor, and the white ground behind it
  // (an opaque one as wide as the text, a cleared one a pixel wider on each
  // side), for the canvas and the SVG alike.
  function placeText(fonts, op) {
    var m = fonts.metrics();
    var width = fonts.advance(op.text);
    var left = op.x, top = op.y;
    if (op.h === "centre") left -= width / 2;
    if (op.h === "right") left -= width;
    if (op.v === "middle") top -= m.whole ? Math.floor(m.height / 2) : m.height / 2;
    if (op.v === "bottom") top -= m.height;
    var ground = null;
    if (op.ground === "opaque") ground = { x: left, y: top, w: width, h: m.height };
    else if (op.ground === "cleared") ground = { x: left - 1, y: top, w: width + 2, h: m.height };
    return { x: left, baseline: top + m.ascent, ground: ground };
  }

  function draw(ctx, ops, hostPixels) {
    var fonts = new Fonts(ctx, hostPixels || 13);
    // Consecutive lines of one style go into one path, stroked once: what
    // they cover is the same, and a 64 x 64 network has a thousand of them.
    // Bands are filled in the screen's own pixels; the transform is switched
    // only when the kind of work changes.
    var base = ctx.getTransform(), onScreen = false, pending = null;
    function flush() {
      if (pending !== null) ctx.stroke();
      pending = null;
    }
    function screen() {
      flush();
      if (!onScreen) ctx.setTransform(1, 0, 0, 1, 0, 0);
      onScreen = true;
    }
    function picture() {
      if (onScreen) ctx.setTransform(base);
      onScreen = false;
    }
    var fill = null;  // the fill colour last set, for setting it parses it
    function stroke(op, p) {
      picture();
      var style = op.stroke + op.width + op.dash;
      if (style !== pending) {
        flush();
        ctx.strokeStyle = op.stroke;
        ctx.lineWidth = op.width;
        ctx.setLineDash(op.dash === "dotted" ? [op.width, 2 * op.width] : []);
        ctx.beginPath();
        pending = style;
      }
      ctx.moveTo(p[0], p[1]);
      ctx.lineTo(p[2], p[3]);
    }
    ctx.save();
    ctx.lineCap = "butt";
    ctx.lineJoin = "miter";
    for (var i = 0; i < ops.length; ++i) {
      var op = ops[i];
      switch (op.op) {
        case "fill":
          flush();
          picture();
          fill = null;
          ctx.fillStyle = op.fill;
          ctx.fillRect(op.x, op.y, op.w, op.h);
          break;
        case "box": {
          flush();
          if (op.fill) {
            picture();
            fill = null;
            ctx.fillStyle = op.fill;
            ctx.fillRect(op.x, op.y, op.w, op.h);
          }
          screen();
          if (op.stroke !== fill) ctx.fillStyle = fill = op.stroke;
          boxEdges(ctx, base, op);
          break;
        }
        case "line": {
          var p = [op.x1, op.y1, op.x2, op.y2];
          if (op.fit === "design" && (op.x1 === op.x2 || op.y1 === op.y2)) {
            screen();
            fill = null;
            designLine(ctx, base, op);
            break;
          }
          if (op.fit === "crisp" && op.dash === "solid" && (op.x1 === op.x2 || op.y1 === op.y2)) {
            screen();
            if (op.stroke !== fill) ctx.fillStyle = fill = op.stroke;
            crispLine(ctx, base, op);
            break;
          }
          if (op.fit === "design") {
            flush();
            picture();
            // A 2-px line leaves the corner above its start open; fill it.
            if (op.width >= 1.5) {
              fill = null;
              ctx.fillStyle = op.stroke;
              ctx.fillRect(op.x1, op.y1 - 1, 1, 1);
            }
            p = [op.px1, op.py1, op.px2, op.py2];  // the pen the picture decided
          }
          stroke(op, p);
          break;
        }
        case "text": {
          flush();
          picture();
          fonts.select(op);
          var placed = placeText(fonts, op);
          fill = null;
          if (placed.ground) {
            ctx.fillStyle = "#ffffff";
            ctx.fillRect(placed.ground.x, placed.ground.y, placed.ground.w, placed.ground.h);
          }
          ctx.fillStyle = op.ink;
          ctx.textBaseline = "alphabetic";
          ctx.fillText(op.text, placed.x, placed.baseline);
          break;
        }
        default:
          throw new Error("a picture operation this page does not draw: " + op.op);
      }
    }
    flush();
    picture();
    ctx.restore();
  }

  // The same picture as an SVG document of `width` x `height`, for slides:
  // every operation as the canvas draws it, its texts measured and placed in
  // the page's own font.
  function toSvg(ops, width, height, hostPixels) {
    var ctx = document.createElement("canvas").getContext("2d");
    var fonts = new Fonts(ctx, hostPixels || 13);
    var esc = function (t) {
      return String(t).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
    };
    var rect = function (x, y, w, h, rest) {
      return '<rect x="' + x + '" y="' + y + '" width="' + w + '" height="' + h + '" ' + rest + "/>";
    };
    var out = ['<svg xmlns="http://www.w3.org/2000/svg" width="' + width + '" height="' + height +
               '" viewBox="0 0 ' + width + " " + height + '">', rect(0, 0, width, height, 'fill="#ffffff"')];
    // The bands of pixels the canvas fills for box edges and level or
    // upright lines, written as rectangles on the picture's own grid.
    var identity = { a: 1, d: 1, e: 0, f: 0 };
    var bands = {
      fillStyle: "#000000",
      fillRect: function (x, y, w, h) { out.push(rect(x, y, w, h, 'fill="' + this.fillStyle + '"')); },
    };
    ops.forEach(function (op) {
      if (op.op === "fill") {
        out.push(rect(op.x, op.y, op.w, op.h, 'fill="' + op.fill + '"'));
      } else if (op.op === "box") {
        if (op.fill) out.push(rect(op.x, op.y, op.w, op.h, 'fill="' + op.fill + '"'));
        bands.fillStyle = op.stroke;
        boxEdges(bands, identity, op);
      } else if (op.op === "line" && (op.x1 === op.x2 || op.y1 === op.y2) &&
                 (op.fit === "design" || (op.fit === "crisp" && op.dash === "solid"))) {
        if (op.fit === "design") {
          designLine(bands, identity, op);
        } else {
          bands.fillStyle = op.stroke;
          crispLine(bands, identity, op);
        }
      } else if (op.op === "line") {
        out.push('<line x1="' + op.x1 + '" y1="' + op.y1 + '" x2="' + op.x2 + '" y2="' + op.y2 + '" stroke="' +
                 op.stroke + '" stroke-width="' + op.width + '"' +
                 (op.dash === "dotted" ? ' stroke-dasharray="' + op.width + " " + 2 * op.width + '"' : "") + "/>");
      } else if (op.op === "text") {
        fonts.select(op);
        var placed = placeText(fonts, op), g = placed.ground;
        if (g) out.push(rect(g.x, g.y, g.w, g.h, 'fill="#ffffff"'));
        out.push('<text x="' + placed.x + '" y="' + placed.baseline + '" fill="' + op.ink + '" style="font: ' +
                 esc(ctx.font) + '">' + esc(op.text) + "</text>");
      }
    });
    out.push("</svg>");
    return out.join("\n") + "\n";
  }

  // The widths the designed scheme's layout takes from the host's font.
  function schemeMetrics(ctx, hostPixels, labelTemplate) {
    ctx.save();
    ctx.font = hostPixels + "px " + SANS;
    var label = Math.round(ctx.measureText(labelTemplate).width);
    ctx.font = "bold " + hostPixels + "px " + SANS;
    var digit = Math.round(ctx.measureText("0").width);
    ctx.restore();
    return { labelWidth: label, boldDigitWidth: digit };
  }

  // Sizes a canvas's backing store to its box on the screen, at the
  // screen's own resolution; returns the box's size in CSS pixels.
  function fit(canvas) {
    var ratio = window.devicePixelRatio || 1;
    var rect = canvas.getBoundingClientRect();
    var w = Math.max(1, Math.round(rect.width * ratio));
    var h = Math.max(1, Math.round(rect.height * ratio));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    return { width: rect.width, height: rect.height, ratio: ratio };
  }

  return { draw: draw, toSvg: toSvg, schemeMetrics: schemeMetrics, fit: fit, SANS: SANS };
})();
