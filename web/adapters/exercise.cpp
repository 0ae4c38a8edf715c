/*
 * Thin wrappers that give the model's packet, spinner and input item functions plain string and
 * integer signatures for the JavaScript bindings.
 */
#include "web/adapters/exercise.h"

#include "core/pictures/picture.h"
#include "core/pictures/scheme_picture.h"
#include "model/packet.h"
#include "model/run.h"
#include "model/spinner.h"
#include "web/adapters/json_helpers.h"

namespace banyan::web {

std::string EncodePacketText(const std::string& output, const std::string& info) {
  return EncodePacket(output, info);
}

int StepOutputSpinner(const std::string& text, int position, int delta) {
  // The upper bound is the last port, not the port count: eight ports allow 0 to 7.
  return SpinnerStep(text, position, delta, 0, Scheme::kPorts - 1);
}

int InputItemNamedText(const std::string& text) {
  return InputItemNamed(text);
}

}  // namespace banyan::web
