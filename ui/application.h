#pragma once

namespace banyan::ui {

// The application-wide look: the classic, unthemed style and palette, and the
// title that names the program.
void ConfigureApplication();

}  // namespace banyan::ui
