#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <string>

#include "core/pictures/scheme_picture.h"
#include "model/scheme.h"

namespace banyan::ui {

// Draws the designed scheme on any painter: the picture the model side makes
// of it, replayed in the window's font. Drawing is the moment the elements
// are evaluated, so DrawScheme writes State and Blocked back into the scheme.
class SchemePainter {
 public:
  // packetA and packetB are the current texts of the two packet fields; a wire
  // whose packet equals one of them is drawn in that packet's colour.
  SchemePainter(QPainter& painter, const QFont& windowFont, std::string packetA,
                std::string packetB);

  void DrawScheme(Scheme& scheme, int panelHeight);

  // The two widths the layout takes from a font.
  static draw::SchemeTextMetrics MetricsOf(const QFont& windowFont);

  static const QColor kWhite;
  static const QColor kBlack;
  static const QColor kGreen;
  static const QColor kBlue;

 private:
  QPainter& painter_;
  QFont font_;
  std::string packetA_;
  std::string packetB_;
};

}  // namespace banyan::ui
