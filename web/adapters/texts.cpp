/*
 * Packs the core's fixed texts and a few of its constants into JSON for the page. Each function
 * builds its answer anew from the core and keeps nothing, so they can be called in any order.
 */
#include "web/adapters/texts.h"

#include "core/lab/lab_figures.h"
#include "core/lab/lab_flows.h"
#include "core/lab/lab_texts.h"
#include "core/lab/lectures.h"
#include "core/lab/scenario.h"
#include "core/pictures/legend.h"
#include "core/pictures/network_picture.h"
#include "core/pictures/scheme_picture.h"
#include "core/pictures/window_texts.h"
#include "model/input_box.h"
#include "web/adapters/json_helpers.h"

namespace banyan::web {

// Every text the page shows that the desktop programs show too, with the
// few numbers its controls need.
std::string Texts() {
  JsonObject window;
// The list macro applies this one to each of its entries. `#name` makes the constant's own name
// the JSON key, and the value is read from the constant, not from `text`. An entry added to the
// list thus reaches the page with no change here, while a renamed one changes its key. The #undef
// lets the lab's list define the macro differently.
#define BANYAN_ADD_TEXT(name, text) window.Text(#name, draw::texts::name);
  BANYAN_WINDOW_TEXTS(BANYAN_ADD_TEXT)
#undef BANYAN_ADD_TEXT
  window.Text("kInputsCaption", draw::kInputsCaption)
      .Text("kOutputsCaption", draw::kOutputsCaption)
      .Text("kElementLabelTemplate", draw::kElementLabelTemplate);
  JsonObject lab;
#define BANYAN_ADD_TEXT(name, text) lab.Text(#name, lab::texts::name);
  BANYAN_LAB_TEXTS(BANYAN_ADD_TEXT)
#undef BANYAN_ADD_TEXT
  const std::vector<int> speeds(std::begin(lab::kSpeeds), std::end(lab::kSpeeds));
  const std::string speedList =
      JsonArray(speeds, [](std::string& out, int speed) { AppendJsonNumber(out, speed); });
  return JsonObject()
      .Raw("window", window.Close())
      .Raw("lab", lab.Close())
      .Raw("speeds", speedList)
      .Number("maxScenarioCycles", static_cast<double>(lab::kMaxScenarioCycles))
      .Number("topSpeedBatch", lab::RunClock::kTopSpeedBatch)
      .Number("noSuchItem", kNoSuchItem)
      .Raw("slide", JsonObject()
                        .Number("width", lab::kSlideWidth)
                        .Number("height", lab::kSlideHeight)
                        .Number("scale", lab::kSlideScale)
                        .Close())
      .Close();
}

// The legend of the lab's marks, as the help shows it.
std::string Legend(double fontPixels) {
  // The font size alone goes in, so the height is a result the page learns here and cannot set.
  const lab::Legend legend = lab::LegendPicture(fontPixels);
  return JsonObject()
      .Raw("picture", draw::ToJson(legend.Picture))
      .Number("height", legend.Height)
      .Close();
}

// The lecture's ready scenarios, in order.
std::string LongestVerdict() {
  // The message itself comes back, not a length, since the room it takes depends on the font.
  return lab::LongestPlacementMessage();
}

std::string Lectures() {
  // The table's order is kept, so item i of the array is `kLectures[i]`. The scenario travels as a
  // JSON string.
  return JsonArray(
      std::vector<lab::Lecture>(std::begin(lab::kLectures), std::end(lab::kLectures)),
      [](std::string& out, const lab::Lecture& lecture) {
        out += JsonObject().Text("title", lecture.Title).Text("scenario", lecture.Scenario).Close();
      });
}

}  // namespace banyan::web
