#pragma once

#include <QDialog>

namespace banyan::lab {

// The lab's short help: a legend of every mark and colour in its pictures,
// drawn as they draw them, and its keys.
class HelpDialog : public QDialog {
  Q_OBJECT

 public:
  explicit HelpDialog(QWidget* parent = nullptr);
};

}  // namespace banyan::lab
