#include "core/study/formulas.h"

#include <cmath>

namespace banyan::load {

double PatelThroughput(int stages, double load, int radix) {
  double q = load;
  for (int s = 0; s < stages; ++s) {
    // Every one of an element's k outputs stays idle when none of its k
    // inputs asks for it.
    const double idle = 1.0 - q / radix;
    double none = idle;
    for (int j = 1; j < radix; ++j) none *= idle;
    q = 1.0 - none;
  }
  return q;
}

double CrossbarThroughput(int stages, double load, int radix) {
  const double ports = std::pow(static_cast<double>(radix), stages);
  return 1.0 - std::pow(1.0 - load / ports, ports);
}

}  // namespace banyan::load
