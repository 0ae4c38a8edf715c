/*
 * Shows the lab's help in a dialog: a scrolling view that paints the legend, the keys as text
 * below it, and a Close button. The view lays the legend out at construction to find its minimum
 * size, and again at each paint from its current font. The dialog therefore sets its own font
 * before it makes the view, and settles its size last, from the minimum the view has found.
 */
#include "lab_window/help_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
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
    // Rounded up, plus 4 pixels: paintEvent shifts the picture down by 2, which leaves 2 below it.
    // A height of 300.2 gives 301 + 4 = 305.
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
  // QFontInfo gives pixels even for a font set in points, whose own pixelSize() is -1.
  double FontPixels() const { return QFontInfo(font()).pixelSize(); }
};

}  // namespace

HelpDialog::HelpDialog(const QFont& font, QWidget* parent) : QDialog(parent) {
  setFont(font);
  setWindowTitle(ui::ToQString(texts::kHelpTitle));
  auto* column = new QVBoxLayout(this);
  // At a large zoom the legend may be larger than the screen: it scrolls.
  auto* legend = new QScrollArea(this);
  legend->setObjectName(QStringLiteral("Legend"));
  legend->setWidget(new LegendView(legend));
  legend->setFrameShape(QFrame::NoFrame);
  column->addWidget(legend, 1);
  auto* keys = new QLabel(ui::ToQString(texts::kHelpKeys), this);
  keys->setWordWrap(true);
  keys->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  column->addWidget(keys);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  // As large as the legend wants, as far as the screen lets it.
  const QSize wanted = legend->widget()->minimumSize() + QSize(40, 0);
  const QSize screen = this->screen() != nullptr ? this->screen()->availableSize() * 0.9 : wanted;
  // Half the allowed height at most, so that the keys and the button keep their room.
  legend->setMinimumSize(wanted.boundedTo(QSize(screen.width(), screen.height() / 2)));
  resize(sizeHint().boundedTo(screen));
}

}  // namespace banyan::lab
