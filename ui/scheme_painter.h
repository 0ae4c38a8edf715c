#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <string>

#include "model/scheme.h"

namespace banyan::ui {

// Draws the network from its records onto any painter: boxes and labels,
// each element's setting as dotted connections, stubs and wires coloured by
// the packet they carry, port digits and captions. Drawing is the moment the
// elements are evaluated, so DrawScheme writes State and Blocked back into the
// scheme first; everything after that only reads it.
class SchemePainter {
 public:
  // packetA and packetB are the current texts of the two packet fields; a wire
  // whose packet equals one of them is drawn in that packet's colour.
  SchemePainter(QPainter& painter, const QFont& windowFont, std::string packetA,
                std::string packetB);

  void DrawScheme(Scheme& scheme, int panelHeight);

  static const QColor kWhite;
  static const QColor kBlack;
  static const QColor kGreen;
  static const QColor kBlue;

 private:
  // Sets the pen colour and width for a wire carrying `packet`.
  void SelectWirePen(const std::string& packet);
  // One line with the current pen; the end point itself is not drawn.
  void DrawWire(int x1, int y1, int x2, int y2);
  // Paints the scheme area white, as every build and every drawing does.
  void ClearArea(const Rect& area);
  void DrawElement(const Kel& e, int row, int stage);
  void DrawConnections(const Kel& e);
  void DrawCaptions(const Scheme& scheme);
  // Opaque text in the normal or bold font: the cell is painted white first;
  // (x, y) is its top-left.
  void TextOut(int x, int y, const QString& text, bool bold = false);
  void SetPen(const QColor& color, int width, Qt::PenStyle style);

  QPainter& painter_;
  QFont normalFont_;
  QFont boldFont_;
  QFontMetrics normalMetrics_;
  QFontMetrics boldMetrics_;
  int labelWidth_ = 0;     // of the widest element label
  bool boldText_ = false;  // the font now set on the painter
  std::string packetA_;
  std::string packetB_;
  QColor penColor_;
  int penWidth_ = 1;
  Qt::PenStyle penStyle_ = Qt::SolidLine;
};

}  // namespace banyan::ui
