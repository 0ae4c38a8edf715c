#pragma once

#include <QString>
#include <string_view>

namespace banyan::ui {

// A UTF-8 text of the toolkit-free side, for a widget.
inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace banyan::ui
