#pragma once

#include <string>
#include <string_view>

namespace banyan {

// The log's own texts.
inline constexpr std::string_view kStartLine = "НАЧАЛО РАБОТЫ";
inline constexpr std::string_view kPacketsPlacedLine = "Пакеты поданы на входы";

// "КЭ" with the row and stage digits, as an element is labelled.
std::string ElementLabel(int row, int stage);

std::string ReadOutMessage(int row, int stage, const std::string& packet, int output);
std::string BlockedMessage(int row, int stage, int waitingInput);
std::string TransferMessage(int row, int stage, int fromInput, int toOutput);

}  // namespace banyan
