// Replays a picture (the model's list of fills, boxes, lines and anchored
// texts) on a canvas, as the desktop's Qt painter replays the same list.
"use strict";

var BanyanPicture = (function () {
  var SANS = '"MS Sans Serif", "Liberation Sans", Arimo, Arial, "DejaVu Sans", sans-serif';

  // Where a line's geometry lies for it to cover the pixels the design's line
  // convention names: from the start up to, not including, the end; across
  // the line, its own row for a 1-px pen and the one before it too for a
  // 2-px pen. The stroke covers the pixels whose centres it contains.
  function pixelLine(op) {
    var dx = op.x2 - op.x1, dy = op.y2 - op.y1;
    var length = Math.hypot(dx, dy);
    var ux = length > 0 ? dx / length : 0, uy = length > 0 ? dy / length : 0;
    var thin = op.width < 1.5;
    var sx = thin ? 0.5 - 0.5 * ux : (0.5 - 0.5 * ux) * Math.abs(ux);
    var sy = thin ? 0.5 - 0.5 * uy : (0.5 - 0.5 * uy) * Math.abs(uy);
    return [op.x1 + sx, op.y1 + sy, op.x2 + sx, op.y2 + sy];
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

  function draw(ctx, ops, hostPixels) {
    var fonts = new Fonts(ctx, hostPixels || 13);
    ctx.save();
    ctx.lineCap = "butt";
    ctx.lineJoin = "miter";
    for (var i = 0; i < ops.length; ++i) {
      var op = ops[i];
      switch (op.op) {
        case "fill":
          ctx.fillStyle = op.fill;
          ctx.fillRect(op.x, op.y, op.w, op.h);
          break;
        case "box":
          if (op.fill) {
            ctx.fillStyle = op.fill;
            ctx.fillRect(op.x, op.y, op.w, op.h);
          }
          ctx.setLineDash([]);
          ctx.strokeStyle = op.stroke;
          ctx.lineWidth = op.width;
          ctx.strokeRect(op.x, op.y, op.w, op.h);
          break;
        case "line": {
          ctx.strokeStyle = op.stroke;
          ctx.lineWidth = op.width;
          ctx.setLineDash(op.dash === "dotted" ? [op.width, 2 * op.width] : []);
          var p = [op.x1, op.y1, op.x2, op.y2];
          if (op.fit === "design") {
            // A 2-px line leaves the corner above its start open; fill it.
            if (op.width >= 1.5) {
              ctx.fillStyle = op.stroke;
              ctx.fillRect(op.x1, op.y1 - 1, 1, 1);
            }
            p = pixelLine(op);
          }
          ctx.beginPath();
          ctx.moveTo(p[0], p[1]);
          ctx.lineTo(p[2], p[3]);
          ctx.stroke();
          break;
        }
        case "text": {
          fonts.select(op);
          var m = fonts.metrics();
          var width = fonts.advance(op.text);
          var left = op.x, top = op.y;
          if (op.h === "centre") left -= width / 2;
          if (op.h === "right") left -= width;
          if (op.v === "middle") top -= m.whole ? Math.floor(m.height / 2) : m.height / 2;
          if (op.v === "bottom") top -= m.height;
          if (op.ground === "opaque") {
            ctx.fillStyle = "#ffffff";
            ctx.fillRect(left, top, width, m.height);
          } else if (op.ground === "cleared") {
            ctx.fillStyle = "#ffffff";
            ctx.fillRect(left - 1, top, width + 2, m.height);
          }
          ctx.fillStyle = op.ink;
          ctx.textBaseline = "alphabetic";
          ctx.fillText(op.text, left, top + m.ascent);
          break;
        }
        default:
          throw new Error("a picture operation this page does not draw: " + op.op);
      }
    }
    ctx.restore();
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

  return { draw: draw, schemeMetrics: schemeMetrics, fit: fit, SANS: SANS };
})();
