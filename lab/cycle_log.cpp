#include "lab/cycle_log.h"

#include "model/messages.h"

namespace banyan::lab {
namespace {

std::string AddressBits(std::uint32_t destination, int stages) {
  std::string bits;
  for (int bit = stages - 1; bit >= 0; --bit) bits += ((destination >> bit) & 1U) != 0 ? '1' : '0';
  return bits;
}

}  // namespace

std::vector<std::string> DescribeCycle(const std::vector<CycleEvent>& events, int stages) {
  std::vector<std::string> lines;
  lines.reserve(events.size());
  for (const CycleEvent& e : events) {
    const int row = static_cast<int>(e.Row) + 1;
    switch (e.What) {
      case CycleEvent::Kind::ReadOut:
        lines.push_back(ReadOutMessage(row, e.Stage, AddressBits(e.Destination, stages), e.Output));
        break;
      case CycleEvent::Kind::Transfer:
        lines.push_back(TransferMessage(row, e.Stage, e.Input, e.Output));
        break;
      case CycleEvent::Kind::Blocked:
        lines.push_back(BlockedMessage(row, e.Stage, e.Input));
        break;
      case CycleEvent::Kind::Dropped:
        lines.push_back(ElementLabel(row, e.Stage) + ": пакет с входного контакта " +
                        std::to_string(e.Input) + " потерян: буфера нет.");
        break;
    }
  }
  return lines;
}

}  // namespace banyan::lab
