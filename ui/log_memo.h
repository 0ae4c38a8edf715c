#pragma once

#include <QPlainTextEdit>

#include "model/log.h"

namespace banyan::ui {

// The log pane: a read-only memo with a vertical scroll bar and wrapped lines,
// which is the simulation's log.
class LogMemo : public QPlainTextEdit, public Log {
  Q_OBJECT

 public:
  explicit LogMemo(QWidget* parent = nullptr);

  void Append(std::string_view line) override;
  void Clear() override;
  QStringList Lines() const;

 private:
  qsizetype lineCount_ = 0;
};

}  // namespace banyan::ui
