#pragma once

namespace banyan::ui {

// The application-wide look: the classic, unthemed style and palette, and the
// title that names the program.
void ConfigureApplication();

// The icon of the window, for window managers and task bars.
void SetWindowIcon();

}  // namespace banyan::ui
