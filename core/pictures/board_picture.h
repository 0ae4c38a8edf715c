#pragma once

#include <optional>
#include <vector>

#include "core/lab/hand_board.h"
#include "core/pictures/network_picture.h"
#include "core/pictures/picture.h"

namespace banyan::lab {

// The frame round an input chosen for a connection.
inline constexpr draw::Color kChosenFrame{200, 120, 0};

// Where a target of the board lies in its picture, for pointing at it.
struct BoardSpot {
  draw::Box Area;
  HandBoard::Target Target;
};

// The board for routing by hand: the network of two-by-two elements as it
// is wired, each element as the hand set it (its two ways through in grey,
// straight or crossed), each connection drawn as its packet's path under
// the setting in the colour of the output it was drawn to, ending where the
// setting leads it: a red cross where that is not its output. The input
// chosen is framed in the highlight's colour, the target the keyboard has
// reached (by its place in Targets()) in the focus frame's.
draw::Picture BoardPicture(const HandBoard& board, const NetworkLayout& layout,
                           std::optional<std::size_t> focus = std::nullopt,
                           std::vector<BoardSpot>* spots = nullptr);
std::optional<HandBoard::Target> BoardTargetAt(const std::vector<BoardSpot>& spots,
                                               draw::Point point);

}  // namespace banyan::lab
