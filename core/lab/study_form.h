#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace banyan::lab {

// banyan-load's arguments as a form for those who do not know them: each
// field writes one option, in the words of the lab's controls; the text of
// the arguments stays beside it for those who do.

struct FormItem {
  std::string Value;  // as banyan-load spells it
  std::string Label;
};

struct FormField {
  std::string Key;     // the field's name in the page's data
  std::string Option;  // the option it writes
  std::string Label;
  std::vector<FormItem> Items;  // a list's items; none for a field typed
  std::string Value;            // as it stands
  bool Enabled = true;          // whether the fabric chosen takes it
};

// The form for the arguments: each field as they set it, banyan-load's
// default where they say nothing. `Whole` says whether the form shows every
// argument given; the others are kept as they stand when the form writes.
struct Form {
  std::vector<FormField> Fields;
  bool Whole = true;
};
Form ReadStudyForm(std::string_view arguments);

// The arguments after a field is set to `value`: the option written where it
// stood (or added), dropped where it would say banyan-load's default, and
// every argument the form does not show kept. Fields that do not apply to
// the fabric then write nothing.
std::string WriteStudyForm(std::string_view arguments, std::string_view key,
                           std::string_view value);

// banyan-load's refusal of `arguments` (its one English line) said in
// Russian, as the page says it: the option at fault, what was given and what
// the option takes.
std::string RussianRefusal(std::string_view arguments, std::string_view refusal);

}  // namespace banyan::lab
