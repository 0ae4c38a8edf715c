#pragma once

#include <string>

#include "core/pictures/picture.h"
#include "core/pictures/scheme_picture.h"
#include "model/input_box.h"
#include "model/log.h"
#include "model/run.h"
#include "model/scheme.h"
#include "web/adapters/json_helpers.h"

namespace banyan::web {

std::string EncodePacketText(const std::string& output, const std::string& info);
// An output number's spinner, from 0 to 7, as the window's steps.
int StepOutputSpinner(const std::string& text, int position, int delta);
// The input item a text names, as the window's boxes take it.
int InputItemNamedText(const std::string& text);

// The designed exercise: one scheme and its log, as the window holds them.
class Exercise {
 public:
  // As the window's first showing leaves it: built, empty, the log empty.
  Exercise() { BuildScheme(scheme_, kDesignPanelHeight); }

  // "Сформировать схему": a fresh network, A placed and then B (an input
  // outside 0..7 places nothing), the log restarted.
  void Build(int inputA, const std::string& packetA, int inputB, const std::string& packetB) {
    StartRun(scheme_, kDesignPanelHeight, {inputA, packetA}, {inputB, packetB}, log_);
  }
  // "Пакетный цикл".
  void Step() { StepRun(scheme_, log_); }
  std::string Log() const { return Lines(log_.Lines()); }
  int LogLines() const { return static_cast<int>(log_.Lines().size()); }
  bool HoldsPacket() const { return banyan::HoldsPacket(scheme_); }

  // The scheme as the window draws it, the packet fields' texts deciding
  // the wires' colours, with the host font's two widths.
  std::string Picture(const std::string& packetA, const std::string& packetB, int labelWidth,
                      int boldDigitWidth) {
    return draw::ToJson(draw::SchemePicture(scheme_, kDesignPanelHeight, packetA, packetB,
                                            {labelWidth, boldDigitWidth}));
  }

 private:
  Scheme scheme_;
  LineLog log_;
};

}  // namespace banyan::web
