#pragma once

#include <string_view>

namespace banyan {

// Where an up-down spinner bound to an edit steps to by `delta`: from the
// number the edit holds (a whole number of 32 bits with an optional sign,
// white space around it allowed), kept within the range, or from the
// spinner's last position when the edit holds no such number; never past
// either end. The window's spinners and the page's both step by it.
int SpinnerStep(std::string_view text, int position, int delta, int minimum, int maximum);

}  // namespace banyan
