/*
 * Shows the legend as a drawn picture above a text of the keys, with a Close button below. The
 * legend view measures the picture when it is made, and builds it again at each paint from the
 * font then in force.
 */
#include "lab_window/help_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "core/lab/lab_texts.h"
#include "core/pictures/legend.h"
#include "qt/picture_painter.h"
#include "qt/qt_text.h"

namespace banyan::lab {
namespace {

// The legend, in the font of the window.
class LegendView : public QWidget {
 public:
  explicit LegendView(QWidget* parent) : QWidget(parent) {
    const Legend legend = LegendPicture(FontPixels());
    // The 4 pixels are the offset of 2 used in painting, once above and once below: a legend 210.3
    // high asks for 215.
    setMinimumHeight(static_cast<int>(std::ceil(legend.Height)) + 4);
    setMinimumWidth(fontMetrics().averageCharWidth() * 95);
    setAccessibleName(ui::ToQString(texts::kHelpTitle));
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(2, 2);
    ui::PaintPicture(painter, LegendPicture(FontPixels()).Picture, font());
  }

 private:
  // QFontInfo gives pixels even for a font set in points, where QFont's own pixelSize is -1.
  double FontPixels() const { return QFontInfo(font()).pixelSize(); }
};

}  // namespace

HelpDialog::HelpDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(ui::ToQString(texts::kHelpTitle));
  auto* column = new QVBoxLayout(this);
  column->addWidget(new LegendView(this));
  auto* keys = new QLabel(ui::ToQString(texts::kHelpKeys), this);
  keys->setWordWrap(true);
  keys->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  column->addWidget(keys);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close has the reject role, so the button box reports it as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
}

}  // namespace banyan::lab
