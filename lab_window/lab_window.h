#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QTimer>
#include <QWidget>
#include <array>

#include "core/lab/lab_controls.h"
#include "core/lab/lab_flows.h"
#include "core/lab/lab_session.h"
#include "core/lab/scenario.h"
#include "lab_window/message_line.h"

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QShortcut;
class QSlider;
class QSpinBox;

namespace banyan::lab {

class HistogramView;
class SpeedSlider;
class NetworkView;
class ThroughputChart;

// The lab: the settings and the filling at the left, the network in the
// middle, its figures at the right, and the run's controls under them.
class LabWindow : public QWidget {
  Q_OBJECT

 public:
  explicit LabWindow(QWidget* parent = nullptr);
  ~LabWindow() override;
  // Shown at the designed size, or maximized on a screen too small for it
  // with its frame, so that the window manager fits the frame to the screen.
  void Present();
  // The cycles a scenario opened still owes, run now, for a picture saved
  // with no window.
  void FinishOpening();
  LabWindow(const LabWindow&) = delete;
  LabWindow& operator=(const LabWindow&) = delete;

  // Sets the controls to the scenario's settings and runs it: its
  // permutation placed, then its cycles, unlogged; the log starts after.
  void Open(const LabScenario& scenario);
  // Writes the network's picture to a .png or .svg file: as the view shows
  // it, or at 1600 x 900 when the window is not on screen. False, with
  // `error` saying why, when the file cannot be made.
  bool SavePicture(const QString& path, QString& error) const;
  // The same for the chart, and the state as a scenario file; the figures
  // and the throughput's history as CSV, and the log as text.
  bool SaveChart(const QString& path, QString& error) const;
  bool SaveScenario(const QString& path, QString& error) const;
  bool SaveFigures(const QString& path, QString& error) const;
  bool SaveHistory(const QString& path, QString& error) const;
  bool SaveLog(const QString& path, QString& error) const;
  // Opens a scenario file as `banyan-lab FILE` does; false, with `error`
  // saying why, leaving the lab as it was, when it is not one.
  bool OpenScenarioFile(const QString& path, QString& error);
  // One of the lecture's ready scenarios (kLectures).
  void OpenLecture(std::size_t index);
  // Everything larger for a projector: the panels' text, the picture's and
  // the chart's, by `factor` from the designed size (1 to 2.5).
  void Zoom(double factor);
  double ZoomFactor() const { return zoom_; }

  const LabSession& Session() const { return lab_.Session(); }
  bool Running() const { return timer_.isActive(); }
  // Cycles per second the speed asks for; 0 for as fast as the machine goes.
  int CyclesPerSecond() const;

 private:
  QMenuBar* MakeMenus();
  // Asks where to save, saves, and says what came of it.
  void SaveAs(const QString& suggested, const QString& filter,
              bool (LabWindow::*save)(const QString&, QString&) const);
  QWidget* MakeSettings();
  QWidget* MakeFilling();
  QWidget* MakeControls();
  QWidget* MakeFigures();
  void ConnectSettings();

  QWidget* Widget(Control control) const;
  // Every control as the core shows the settings chosen; `typing`, a number
  // being typed into, keeps its text as the user has it.
  void ShowControls(const QWidget* typing = nullptr);
  // After a control's choice, whether it changed the settings.
  void SettingsChanged(Control control, bool changed);
  void Step();
  // The next phase of a VOQ cycle, or the cycle after the last.
  void StepPhase();
  // Back to the cycle before, the log's lines of the cycle undone taken off.
  void StepBack();
  // The board for routing by hand, on or off; what an action on it did.
  void ToggleBoard();
  void StepBoardAlgorithm();
  void ShowBoard(const LabState::BoardAction& action);
  void RunOrPause();
  void Reset();
  void Tick();
  void PlaceChosenPermutation();
  void PlaceTypedPermutation();
  void Show(const Placement& placement);
  void ShowFigures();
  void LogState();
  void UpdateRecording(bool fresh);
  void Say(const QString& text);
  // A message about the network as it stands (emptied, reset), which the
  // next cycles by hand or the next run make old: it goes when they start.
  void SayUntilItRuns(const QString& text);
  void ForgetStateMessage();
  // A scenario's cycles beyond those that open at once, a slice per turn of
  // the event loop, with their progress over the picture and a way to stop.
  void ContinueOpening();
  void StopOpening();
  void ShowOpening(bool shown);
  // The window's type at the zoom chosen, for the legend.
  QFont ZoomedFont() const;

  // What the user chose in the settings' controls, kept whole while a
  // fabric runs what it takes of it, and the session it runs.
  LabState lab_;
  double zoom_ = 1;
  QFont designedFont_;
  QTimer timer_;
  QElapsedTimer sinceTick_;
  RunClock clock_;
  bool recording_ = false;

  std::array<QWidget*, std::size(kControls)> controls_{};
  QSpinBox* stages_ = nullptr;
  QComboBox* permutations_ = nullptr;
  QLineEdit* typed_ = nullptr;
  QPushButton* step_ = nullptr;
  QPushButton* phase_ = nullptr;
  QPushButton* stepBack_ = nullptr;
  QPushButton* board_ = nullptr;
  QPushButton* boardCheck_ = nullptr;
  QPushButton* boardSolve_ = nullptr;
  QPushButton* boardClear_ = nullptr;
  QPushButton* boardStep_ = nullptr;
  QPushButton* boardBlocking_ = nullptr;
  QPushButton* run_ = nullptr;
  QPushButton* reset_ = nullptr;
  SpeedSlider* speed_ = nullptr;
  QLabel* speedText_ = nullptr;
  MessageLine* message_ = nullptr;
  bool messageUntilRun_ = false;
  QLabel* figures_ = nullptr;
  NetworkView* view_ = nullptr;
  ThroughputChart* chart_ = nullptr;
  HistogramView* histogram_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QAction* digits_ = nullptr;  // packets coloured by their next digit
  QFrame* opening_ = nullptr;  // the progress of a scenario being opened
  QLabel* openingText_ = nullptr;
  QShortcut* stopOpeningKey_ = nullptr;
  QProgressBar* openingBar_ = nullptr;
  QTimer openingTimer_;  // the next slice, one at a time
  CatchUpPace pace_;
  double lastSlice_ = 0;
};

}  // namespace banyan::lab
