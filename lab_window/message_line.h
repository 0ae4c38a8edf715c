#pragma once

#include <QLabel>
#include <QString>

namespace banyan::lab {

// The line that carries every verdict and error: word-wrapped, and as tall
// from the start as the longest message it is meant for, so that what lies
// below it does not move when a message comes or goes.
class MessageLine : public QLabel {
 public:
  explicit MessageLine(QWidget* parent = nullptr);

  // The longest text the line keeps room for.
  void ReserveFor(const QString& longest);

  bool hasHeightForWidth() const override { return true; }  // empty, too
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  int ReservedHeight(int width) const;

  QString longest_;
};

}  // namespace banyan::lab
