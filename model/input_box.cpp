#include "model/input_box.h"

#include <algorithm>

#include "model/scheme.h"

namespace banyan {

int InputItemNamed(std::string_view text) {
  if (text.empty()) return -1;
  // The items are the one-digit numbers of the inputs: only a text of one
  // such digit begins one.
  if (text.size() == 1 && text[0] >= '0' && text[0] < '0' + Scheme::kPorts) return text[0] - '0';
  return kNoSuchItem;
}

int InputItemStepped(int index, int delta) {
  if (index < 0) return 0;
  return std::clamp(index + delta, 0, Scheme::kPorts - 1);
}

int OtherInputAfter(int taken, int other) {
  return taken == other ? -1 : other;
}

}  // namespace banyan
