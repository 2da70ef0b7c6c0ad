// What shows a running dialog to the user. The dialog manager owns the state; a presenter
// mirrors it into widgets and turns the user's actions into the calls of DialogActions.h.
#pragma once

#include <memory>

#include "DialogObjects.h"

namespace platform::dialogs {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Puts the window on screen (after WM_INITDIALOG has set the controls up).
  virtual void Show() = 0;
  // Brings every widget in line with its control: text, enabling, visibility, check mark,
  // trackbar range and position, list items and selection.
  virtual void Sync() = 0;
  // Handles the user's pending events without waiting.
  virtual void Pump() = 0;
  // Waits a short while for the user's next event.
  virtual void Wait() = 0;
};

// A GTK 3 window for `dialog`, modal over `owner`'s window when the owner is a presented
// dialog; null headless or without GTK.
std::unique_ptr<Presenter> CreatePresenter(Dialog& dialog, Presenter* owner);

}  // namespace platform::dialogs
