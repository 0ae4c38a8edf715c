#pragma once

#include <string>
#include <vector>

#include "core/lab/lab_session.h"

namespace banyan::lab {

// Networks small enough for a log of every event: up to 8x8, whose elements
// the window's labels name with one digit for the row and one for the stage.
inline constexpr std::uint32_t kMaxLoggedPorts = 8;

// One phase of an iteration of a scheduler of virtual output queues in the
// window's sentences: each input's requests ("Вход 3: запрос на выходы 1,
// 5"), each output's grant, or each grant accepted.
enum class SchedulingPhase { Requests, Grants, Accepts };
std::vector<std::string> PhaseLines(const load::VoqScheduler::Iteration& iteration,
                                    SchedulingPhase phase);

// A cycle's events in the designed window's sentences ("КЭ23: передан пакет
// с 0 входа на 1 выход"), a read-out naming the packet by its address bits;
// a packet lost for want of a buffer, which the designed window never meets,
// in a sentence of the same kind. A crossbar's (and the sorter's) events
// name the fabric's inputs and outputs.
std::vector<std::string> DescribeCycle(const std::vector<CycleEvent>& events,
                                       const LabSettings& settings);

// The log's lines for the cycle the session just ran, as the lab writes
// them: an empty line; the cycle's number with the packets that arrived and
// were turned away; then its events. None when events are not recorded.
// A scheduler's phases are left out where they were shown one at a time
// before the cycle ran (`phases` false).
std::vector<std::string> CycleLogLines(const LabSession& session, bool phases = true);
// The log's line for a permutation placed: the outputs, input by input.
std::string PlacementLogLine(const Permutation& permutation);

}  // namespace banyan::lab
