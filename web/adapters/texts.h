#pragma once

#include <string>

namespace banyan::web {

// Every text the page shows that the desktop programs show too, with the
// few numbers its controls need, as JSON.
std::string Texts();
// The legend of the lab's marks, as the help shows it.
std::string Legend(double fontPixels);
// The lecture's ready scenarios, in order.
std::string Lectures();
// The longest verdict a placed permutation can have, to keep room for.
std::string LongestVerdict();

}  // namespace banyan::web
