#pragma once

#include <QString>

#include "core/pictures/window_texts.h"
#include "qt/qt_text.h"

// The window's own texts, as the strings the window shows: every text of
// the designed window's list, under the same name.
namespace banyan::ui::texts {

#define BANYAN_QT_TEXT(name, text) inline const QString name = ToQString(draw::texts::name);
BANYAN_WINDOW_TEXTS(BANYAN_QT_TEXT)
#undef BANYAN_QT_TEXT

}  // namespace banyan::ui::texts
