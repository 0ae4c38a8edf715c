#pragma once

#include <QWidget>
#include <memory>

#include "model/scheme.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace banyan::ui {

class FrameNotices;
class InputComboBox;
class LogMemo;
class UpDown;

// The main window: two packet entry rows and the two commands in the top
// panel, the log at the right, an empty status bar, and the network drawn on
// the window's own surface.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  const Scheme& Network() const { return scheme_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void CreateComponents();
  void DescribeForScreenReaders();
  void ConnectHandlers();
  void SetTabOrder();

  void FormCreate();
  void FormShow();
  void EditOutAChange();
  void EditOutBChange();
  void ComboBoxAChange();
  void ComboBoxBChange();
  void Button1Click();
  void Button3Click();

  // Lays the docked panels out over the client area.
  void DockPanels();
  // On a screen too small for the design's place, moves the whole frame
  // inside the screen's available area, and shrinks it only where it is
  // larger than that area.
  // Returns whether the frame already lay where it should; if not, it has
  // asked for the new place.
  bool FitIntoScreen();
  // Until the window manager has framed the window and the frame lies where
  // it should, every change of place or frame is looked at again; after that,
  // moving the window is the person's business, and only a new frame from
  // the manager makes the window fit itself again.
  void RefitUntilPlaced();
  void Refit();
  // Qt paints only inside a paint event: a clear becomes a repaint request.
  void RequestClear(const Rect& area);

  Scheme scheme_;
  bool shown_ = false;
  bool placed_ = false;
  // A place was asked for and the window manager has not answered yet.
  bool answerPending_ = false;
  QMargins frame_;
  std::unique_ptr<FrameNotices> frameNotices_;

  QFrame* Panel1 = nullptr;
  QFrame* Panel2 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* Label10 = nullptr;
  QLabel* Label8 = nullptr;
  QLineEdit* EditOutA = nullptr;
  QLineEdit* EditOutB = nullptr;
  QLineEdit* EditInfA = nullptr;
  QLineEdit* EditInfB = nullptr;
  QLineEdit* EditPA = nullptr;
  QLineEdit* EditPB = nullptr;
  InputComboBox* ComboBoxA = nullptr;
  InputComboBox* ComboBoxB = nullptr;
  UpDown* UpDown1 = nullptr;
  UpDown* UpDown2 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button3 = nullptr;
  LogMemo* MemoLog = nullptr;
};

}  // namespace banyan::ui
