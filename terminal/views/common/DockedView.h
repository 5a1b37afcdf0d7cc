#pragma once
// Every call the main frame makes on a docked view. Each operation does
// nothing by default, so a view overrides only what it has; the frame reaches
// views through this interface only. User-interface thread only.
#include <string>

class LayoutWriter;

class DockedView {
 public:
  virtual ~DockedView() = default;

  // Stores the view's layout through the frame's writer (inside the frame's
  // transaction at close); false when a statement failed.
  virtual bool SaveLayout(LayoutWriter& /*writer*/) { return true; }
  virtual void ReloadData() {}
  virtual void AutoFitColumns() {}
  // Writes the view's files of an export of all panes into folder (GBK) and
  // then sets its export mark through the frame.
  virtual void ExportAll(const std::string& /*folder*/) {}
  virtual void ResetData() {}
  virtual void ClearData() {}
  virtual void ClearQuerying() {}
  virtual void OnReLogin() {}
  virtual void OnFrontDisconnected() {}
  virtual void SubmitChecks() {}
  virtual void AgeNewRows() {}
};
