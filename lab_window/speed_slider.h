#pragma once

#include <QSlider>

namespace banyan::lab {

// The run's speed: a slider over the lab's speeds (kSpeeds), which a screen
// reader hears in cycles per second, not as the slider's steps.
class SpeedSlider : public QSlider {
  Q_OBJECT

 public:
  explicit SpeedSlider(QWidget* parent = nullptr);

  // Cycles per second, 0 for as fast as the machine goes.
  int CyclesPerSecond() const;
  // The speed nearest `cyclesPerSecond` (0: the fastest).
  void SetCyclesPerSecond(int cyclesPerSecond);
};

}  // namespace banyan::lab
