/*
 * Turns the events a session recorded in its last cycle into log lines, one line for each event
 * and in the same order, under a header with the cycle's number and arrivals. The session clears
 * its events at the start of each step, so the lines must be taken after one cycle and before the
 * next. Messages count rows from 1 and write a destination as address bits.
 */
#include "lab/cycle_log.h"

#include "lab/lab_figures.h"
#include "lab/lab_texts.h"
#include "model/messages.h"

namespace banyan::lab {
namespace {

// Gives the highest bit first, one digit for each stage: 6 in three stages is "110".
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

std::vector<std::string> CycleLogLines(const LabSession& session) {
  // Without recording there is not even a header.
  if (!session.Recording()) return {};
  const LabSession::Arrivals& arrived = session.LastArrivals();
  // The empty string sets a blank line before each cycle's header.
  std::vector<std::string> lines = {
      std::string(),
      Fill(texts::kLogCycle, {std::to_string(session.Cycle()), std::to_string(arrived.Accepted),
                              std::to_string(arrived.Refused)})};
  for (std::string& line : DescribeCycle(session.LastEvents(), session.Settings().Stages)) {
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string PlacementLogLine(const Permutation& permutation) {
  return Fill(texts::kLogPlaced, {PermutationText(permutation)});
}

}  // namespace banyan::lab
