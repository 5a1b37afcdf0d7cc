#pragma once
// The windows of an account pane's open group dialogs, one per dialog model:
// made and shown as the view opens a dialog, gone once the view closes it,
// and the ones left deleted with the pane's widget.
#include <map>

template <typename Model, typename Window>
class BatchGroupDialogWindows {
 public:
  BatchGroupDialogWindows() = default;
  BatchGroupDialogWindows(const BatchGroupDialogWindows&) = delete;
  BatchGroupDialogWindows& operator=(const BatchGroupDialogWindows&) = delete;
  ~BatchGroupDialogWindows() {
    for (auto& [model, window] : m_windows) delete window;
  }

  void Open(Model& model) {
    auto* window = new Window(model);
    m_windows[&model] = window;
    window->show();
  }
  void Close(Model& model) {
    auto it = m_windows.find(&model);
    if (it == m_windows.end()) return;
    // The window's own event may be running: it goes once that is over.
    it->second->hide();
    it->second->deleteLater();
    m_windows.erase(it);
  }
  Window* Find(const Model* model) const {
    auto it = m_windows.find(model);
    return it != m_windows.end() ? it->second : nullptr;
  }

 private:
  std::map<const Model*, Window*> m_windows;
};
