/*
 * Puts one simulated cycle into lines of text for the log. CycleLogLines builds the whole entry
 * from a session that has recorded its last cycle: a heading with the arrivals, then the
 * scheduler's matching through PhaseLines, then the events through DescribeCycle. The latter two
 * need no session, so a caller can also show a single phase or a list of events alone. Nothing
 * here changes the session.
 */
#include "core/lab/cycle_log.h"

#include "core/fabrics/fabric_table.h"
#include "core/fabrics/voq_crossbar.h"

#include <bit>

#include "core/lab/lab_figures.h"
#include "core/lab/lab_texts.h"
#include "model/messages.h"

namespace banyan::lab {
namespace {

// Writes the highest bit first and keeps leading zeros: destination 1 with 3 stages gives "001",
// and 5 gives "101".
std::string AddressBits(std::uint32_t destination, int stages) {
  std::string bits;
  for (int bit = stages - 1; bit >= 0; --bit) bits += ((destination >> bit) & 1U) != 0 ? '1' : '0';
  return bits;
}

}  // namespace

// Gives one line for each event, in the order of the events. The wording depends on the fabric: a
// banyan network names the element where the event took place, the others name ports of the whole
// fabric.
std::vector<std::string> DescribeCycle(const std::vector<CycleEvent>& events,
                                       const LabSettings& settings) {
  // For a power of two the count of trailing zeros is its logarithm: 8 ports give 3 address bits.
  const int bits = std::countr_zero(Ports(settings));
  const bool elements = settings.Fabric == load::FabricKind::Banyan;
  const bool twoByTwo = settings.Radix == 2;
  const bool outputQueues = load::RulesOf(settings.Fabric).OutputQueued;
  const auto n = [](auto value) { return std::to_string(value); };
  std::vector<std::string> lines;
  lines.reserve(events.size());
  for (const CycleEvent& e : events) {
    // Rows are stored from 0 and labelled from 1.
    const int row = static_cast<int>(e.Row) + 1;
    const std::string address = AddressBits(e.Destination, bits);
    if (!elements) {
      switch (e.What) {
        case CycleEvent::Kind::ReadOut:
          lines.push_back(Fill(texts::kLogCrossbarReadOut, {n(e.Output), address}));
          break;
        case CycleEvent::Kind::Transfer:
          // With output queues the sentence names the output alone.
          lines.push_back(outputQueues
                              ? Fill(texts::kLogQueueTransfer, {n(e.Output)})
                              : Fill(texts::kLogCrossbarTransfer, {n(e.Input), n(e.Output)}));
          break;
        case CycleEvent::Kind::Blocked:
          // A waiting packet is told by the output it is bound for, its destination, where a
          // transfer tells the output it took.
          lines.push_back(Fill(texts::kLogCrossbarWaits, {n(e.Input), n(e.Destination)}));
          break;
        case CycleEvent::Kind::Dropped:
          lines.push_back(Fill(texts::kLogCrossbarLost, {n(e.Input), n(e.Destination)}));
          break;
      }
      continue;
    }
    const std::string element = ElementLabel(row, e.Stage);
    switch (e.What) {
      case CycleEvent::Kind::ReadOut:
        lines.push_back(ReadOutMessage(row, e.Stage, address, e.Output));
        break;
      case CycleEvent::Kind::Transfer:
        // Elements of radix 2 have complete sentences of their own; for other radices the
        // element's label is put in front of a shared one.
        lines.push_back(twoByTwo ? TransferMessage(row, e.Stage, e.Input, e.Output)
                                 : element +
                                       Fill(texts::kLogElementTransfer, {n(e.Input), n(e.Output)}));
        break;
      case CycleEvent::Kind::Blocked:
        lines.push_back(twoByTwo ? BlockedMessage(row, e.Stage, e.Input)
                                 : element + Fill(texts::kLogElementBlocked, {n(e.Input)}));
        break;
      case CycleEvent::Kind::Dropped:
        lines.push_back(element + Fill(texts::kLogElementLost, {n(e.Input)}));
        break;
    }
  }
  return lines;
}

// Without recording there is not even a heading, so an empty result differs from a cycle in which
// nothing happened.
std::vector<std::string> CycleLogLines(const LabSession& session, bool phases) {
  if (!session.Recording()) return {};
  const LabSession::Arrivals& arrived = session.LastArrivals();
  std::vector<std::string> lines = {
      std::string(),
      // "Поступило" as the figures count it: every packet that arrived, the
      // refused among them.
      Fill(texts::kLogCycle,
           {std::to_string(session.Cycle()), std::to_string(arrived.Accepted + arrived.Refused),
            std::to_string(arrived.Refused)})};
  // A scheduler's phases of the cycle's matching, iteration by iteration:
  // the requests, the grants and the grants accepted.
  const auto* voq = dynamic_cast<const load::VoqCrossbar*>(&session.Fabric());
  // The cast gives null for a fabric without virtual output queues, which then has no phases to
  // tell.
  if (voq != nullptr && phases) {
    const auto& iterations = voq->Schedule().Iterations();
    for (std::size_t k = 0; k < iterations.size(); ++k) {
      // The lines are gathered before the iteration's heading is written, so that the heading can
      // be left out when there are none.
      std::vector<std::string> told;
      for (const SchedulingPhase phase :
           {SchedulingPhase::Requests, SchedulingPhase::Grants, SchedulingPhase::Accepts}) {
        for (std::string& line : PhaseLines(iterations[k], phase)) told.push_back(std::move(line));
      }
      // An iteration with nothing asked says nothing, not its bare number.
      if (told.empty()) continue;
      // A single iteration needs no number. With several, the numbers are those of the schedule:
      // if the second of three is silent, the headings read 1 and 3.
      if (iterations.size() > 1) {
        lines.push_back(Fill(texts::kLogIteration, {std::to_string(k + 1)}));
      }
      for (std::string& line : told) lines.push_back(std::move(line));
    }
  }
  for (std::string& line : DescribeCycle(session.LastEvents(), session.Settings())) {
    lines.push_back(std::move(line));
  }
  return lines;
}

// The phases are indexed differently: Requests by input, each with a list of outputs; Grants by
// output, each with the input granted; Accepts by input, each with the output accepted. Ports with
// nothing to tell are passed over, so the result may be empty.
std::vector<std::string> PhaseLines(const load::VoqScheduler::Iteration& iteration,
                                    SchedulingPhase phase) {
  std::vector<std::string> lines;
  switch (phase) {
    case SchedulingPhase::Requests:
      for (std::size_t input = 0; input < iteration.Requests.size(); ++input) {
        if (iteration.Requests[input].empty()) continue;
        std::string outputs;
        for (const std::uint32_t output : iteration.Requests[input]) {
          if (!outputs.empty()) outputs += ", ";
          outputs += std::to_string(output);
        }
        // One output and several take different sentences; the empty list was skipped above.
        lines.push_back(
            Fill(iteration.Requests[input].size() == 1 ? texts::kLogRequestOne : texts::kLogRequest,
                 {std::to_string(input), outputs}));
      }
      break;
    case SchedulingPhase::Grants:
      for (std::size_t output = 0; output < iteration.Grants.size(); ++output) {
        // kNone marks an output that granted nobody. Testing for 0 instead would lose the grants
        // to input 0.
        if (iteration.Grants[output] == load::VoqScheduler::kNone) continue;
        lines.push_back(Fill(texts::kLogGrant,
                             {std::to_string(output), std::to_string(iteration.Grants[output])}));
      }
      break;
    case SchedulingPhase::Accepts:
      for (std::size_t input = 0; input < iteration.Accepts.size(); ++input) {
        if (iteration.Accepts[input] == load::VoqScheduler::kNone) continue;
        lines.push_back(Fill(texts::kLogAccept,
                             {std::to_string(input), std::to_string(iteration.Accepts[input])}));
      }
      break;
  }
  return lines;
}

std::string PlacementLogLine(const Permutation& permutation) {
  return Fill(texts::kLogPlaced, {PermutationText(permutation)});
}

}  // namespace banyan::lab
