#pragma once
// The main frame's docking panes: restores the user's arrangement from a
// style file and repairs what older versions saved, or builds the default
// one; attaches the views' widgets; writes the arrangement to style.dat at
// close and to a named style from the style dialog. User-interface thread.
#include <functional>
#include <memory>
#include <string>

#include "FramePaneHost.h"

class CKelvoDockingPaneManager;
class LoginSharedFields;
class PublicData;
class QMainWindow;

class PaneLayout : public FramePaneHost {
 public:
  // All borrowed; publicData and login may be null (product platform, no
  // manager flags). layoutFile: the style file to load (GBK).
  PaneLayout(QMainWindow* frame, const std::string& layoutFile, const PublicData* publicData,
             const LoginSharedFields* login);
  ~PaneLayout() override;
  PaneLayout(const PaneLayout&) = delete;
  PaneLayout& operator=(const PaneLayout&) = delete;

  // The title a new layout gives a pane.
  static const char* DefaultTitle(int id, bool groupPlatform);

  // FramePaneHost.
  void Build() override;
  CKelvoDockingPane* FindPane(int id) const override;
  void AttachView(int id, PaneViewParts& parts) override;
  void FinishBuild() override;
  void ShowPane(int id, bool activate) override;
  void ClosePane(int id) override;
  void FloatPane(int id, const FrameRect& rect) override;
  bool IsPaneClosed(int id) const override;
  bool IsPaneHidden(int id) const override;
  void SaveLayout() override;
  // The arrangement into the file (GBK path), section "config".
  bool SaveLayoutAs(const char* path);

  // The frame's handler of docking notifications (code, pane), given to the manager at Build.
  void SetNotifyHandler(std::function<int(int, CKelvoDockingPane*)> handler) { m_notify = std::move(handler); }
  CKelvoDockingPaneManager* GetManager() const { return m_pManager.get(); }
  bool WasRestored() const { return m_bRestored; }

 private:
  bool IsGroupPlatform() const;
  CKelvoDockingPane* CreateMissing(int id, const char* title);
  void RepairRestored();
  void CreateAll();

  QMainWindow* m_pFrame;
  std::string m_strLayoutFile;
  const PublicData* m_pPublicData;
  const LoginSharedFields* m_pLogin;
  std::unique_ptr<CKelvoDockingPaneManager> m_pManager;
  CKelvoDockingPane* m_pHoldingsPane = nullptr;
  bool m_bRestored = false;
  std::function<int(int, CKelvoDockingPane*)> m_notify;
};
