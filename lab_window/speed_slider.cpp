/*
 * Turns slider positions into speeds: a position is an index into kSpeeds, and the last position
 * is the fastest speed. CyclesPerSecond and SetCyclesPerSecond translate between the two, and the
 * accessible object goes through the same pair, so a screen reader and the window agree on the
 * speed. The first slider made registers the factory that gives sliders this accessible object.
 */
#include "lab_window/speed_slider.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <cstdlib>
#include <iterator>

#include "core/lab/lab_figures.h"

namespace banyan::lab {
namespace {

constexpr int kSpeedCount = static_cast<int>(std::size(kSpeeds));

// The slider as a screen reader hears it: its value in cycles per second,
// 0 for the fastest, and the speed as the window writes it.
class SpeedAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit SpeedAccessible(SpeedSlider* slider)
      : QAccessibleWidget(slider, QAccessible::Slider), slider_(slider) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters: with two base classes, the void pointer must point at the value
    // interface's part of the object.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) {
      return QString::fromStdString(SpeedText(slider_->CyclesPerSecond()));
    }
    return QAccessibleWidget::text(t);
  }
  QVariant currentValue() const override { return slider_->CyclesPerSecond(); }
  void setCurrentValue(const QVariant& value) override {
    slider_->SetCyclesPerSecond(value.toInt());
  }
  // The entry before the last, since the last is the fastest, which is heard as 0.
  QVariant maximumValue() const override { return kSpeeds[kSpeedCount - 2]; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  SpeedSlider* slider_;
};

QAccessibleInterface* SpeedInterface(const QString& /*key*/, QObject* object) {
  // Null for any other object lets Qt go on to its other factories.
  if (auto* slider = qobject_cast<SpeedSlider*>(object)) return new SpeedAccessible(slider);
  return nullptr;
}

}  // namespace

SpeedSlider::SpeedSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  // A static local is initialised once, so the factory goes in once however many sliders are made.
  static const bool installed = [] {
    QAccessible::installFactory(SpeedInterface);
    return true;
  }();
  (void)installed;
  setRange(0, kSpeedCount - 1);
  setPageStep(1);
}

int SpeedSlider::CyclesPerSecond() const {
  return kSpeeds[value()];
}

void SpeedSlider::SetCyclesPerSecond(int cyclesPerSecond) {
  if (cyclesPerSecond <= 0) {
    setValue(kSpeedCount - 1);
    return;
  }
  int nearest = 0;
  // Stops short of the last entry, so a positive request never turns into the fastest. On a tie
  // the earlier entry stays: between neighbours 10 and 20, a request for 15 would give 10.
  for (int i = 0; i + 1 < kSpeedCount; ++i) {
    if (std::abs(kSpeeds[i] - cyclesPerSecond) < std::abs(kSpeeds[nearest] - cyclesPerSecond)) {
      nearest = i;
    }
  }
  setValue(nearest);
}

}  // namespace banyan::lab
