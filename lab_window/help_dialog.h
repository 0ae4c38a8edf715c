#pragma once

#include <QDialog>

namespace banyan::lab {

// The lab's short help: a legend of every mark and colour in its pictures,
// drawn as they draw them, and its keys.
class HelpDialog : public QDialog {
  Q_OBJECT

 public:
  // In the type it is given: the window's at its zoom.
  HelpDialog(const QFont& font, QWidget* parent);
};

}  // namespace banyan::lab
