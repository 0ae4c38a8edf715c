/*
 * Builds the log's sentences by putting an element label before fixed Russian text. Rows and
 * stages count from 1, ports from 0.
 */
#include "model/messages.h"

namespace banyan {

std::string ElementLabel(int row, int stage) {
  // Row 2, stage 3 gives "КЭ23"; with one digit each, no separator is needed.
  return "КЭ" + std::to_string(row) + std::to_string(stage);
}

std::string ReadOutMessage(int row, int stage, const std::string& packet, int output) {
  return ElementLabel(row, stage) + ": пакет [" + packet + "] считан с выхода " +
         std::to_string(output) + ".";
}

// Any nonzero input reads as contact 1, so call this only when an input really waits.
std::string BlockedMessage(int row, int stage, int waitingInput) {
  return ElementLabel(row, stage) +
         (waitingInput == 0 ? ": заблокирован входной контакт 0. Пакет ожидает в буфере."
                            : ": заблокирован входной контакт 1. Пакет ожидает в буфере.");
}

std::string TransferMessage(int row, int stage, int fromInput, int toOutput) {
  // The four sentences, by the input a packet leaves and the output it takes.
  static constexpr const char* kSentences[2][2] = {
      {": передан пакет с 0 входа на 0 выход", ": передан пакет с 0 входа на 1 выход"},
      {": передан пакет с 1 входа на 0 выход", ": передан пакет с 1 входа на 1 выход"},
  };
  // Both ports index the table directly and must be 0 or 1.
  return ElementLabel(row, stage) + kSentences[fromInput][toOutput];
}

}  // namespace banyan
