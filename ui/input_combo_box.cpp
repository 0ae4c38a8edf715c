#include "ui/input_combo_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>

#include "model/input_box.h"

namespace banyan::ui {
namespace {

// Accepts the empty text and any text that names an item, so pasting
// cannot leave text that names none.
class ItemPrefixValidator : public QValidator {
 public:
  explicit ItemPrefixValidator(QComboBox* box) : QValidator(box) {}
  State validate(QString& input, int& /*pos*/) const override {
    return InputItemNamed(input.toStdString()) == kNoSuchItem ? Invalid : Acceptable;
  }
};

}  // namespace

InputComboBox::InputComboBox(const QStringList& items, QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  addItems(items);
  setInsertPolicy(QComboBox::NoInsert);  // Enter must never add an item
  setMaxVisibleItems(8);
  lineEdit()->setValidator(new ItemPrefixValidator(this));
  // Every change of the text, typed, pasted, cut or set by an accessibility
  // client, moves the index with it.
  connect(lineEdit(), &QLineEdit::textChanged, this, &InputComboBox::FollowText);
}

void InputComboBox::FollowText(const QString& text) {
  const int index = std::max(InputItemNamed(text.toStdString()), -1);
  if (index != currentIndex()) setCurrentIndex(index);
  // setCurrentIndex writes the whole item text; keep the rest of a completed
  // item selected, as autocomplete does.
  if (index >= 0 && lineEdit()->text() != text) {
    lineEdit()->setSelection(static_cast<int>(text.size()),
                             static_cast<int>(lineEdit()->text().size() - text.size()));
  }
}

void InputComboBox::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
  if (plain && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
    setCurrentIndex(-1);
    return;
  }
  const QString typed = event->text();
  if (plain && typed.size() == 1 && typed.at(0).isPrint()) {
    // A character that begins an item selects it, whatever was shown before.
    const int index = InputItemNamed(typed.toStdString());
    if (index >= 0) {
      setCurrentIndex(index);
      lineEdit()->selectAll();
    }
    return;
  }
  QComboBox::keyPressEvent(event);
}

}  // namespace banyan::ui
