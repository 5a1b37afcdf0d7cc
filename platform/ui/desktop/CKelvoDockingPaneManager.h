#pragma once
// The docking panes of a frame window (QMainWindow): panes made by id with a
// direction and a neighbour, found again by id, shown, closed (the view
// stays alive), floated; the whole arrangement taken into a layout object and
// put back from one. The owner hears of a pane's activation and of a user's
// close of a pane; tabbing and minimising are neither.
#include <QFont>
#include <QObject>
#include <QRect>
#include <functional>
#include <map>
#include <memory>

class CKelvoDockingPane;
class CKelvoDockingPaneLayout;
class DockingPane;
class QMainWindow;
class QWidget;

class CKelvoDockingPaneManager : public QObject {
 public:
  // Directions of CreatePane.
  static constexpr int kDockLeft = 0;
  static constexpr int kDockRight = 1;
  static constexpr int kDockTop = 2;
  static constexpr int kDockBottom = 3;
  // Notification codes to the owner.
  static constexpr int kPaneActivated = 1;
  static constexpr int kPaneClosed = 3;

  explicit CKelvoDockingPaneManager(QMainWindow* frame);
  ~CKelvoDockingPaneManager() override;

  // The owner's handler of pane notifications (code, pane); its result is ignored.
  void SetNotifyHandler(std::function<int(int code, CKelvoDockingPane* pane)> handler) { m_notify = std::move(handler); }

  // A new pane (or the existing one of that id), docked on the frame's side
  // in that direction, beside the neighbour when one is given; rect gives its
  // first size (width left or right, height top or bottom). Its options are
  // the default pane options.
  CKelvoDockingPane* CreatePane(int id, const QRect& rect, int direction, CKelvoDockingPane* neighbour = nullptr);
  CKelvoDockingPane* FindPane(int id) const;
  DockingPane* FindDockingPane(int id) const;
  void ShowPane(int id, bool activate = true);
  void ClosePane(int id);
  // Floats the pane in the frame-independent (screen) rectangle.
  void FloatPane(CKelvoDockingPane* pane, const QRect& rect);
  bool IsPaneClosed(int id) const;
  bool IsPaneHidden(int id) const;
  // Gives the pane its view (the pane owns it from now on).
  QWidget* AttachView(CKelvoDockingPane* pane, QWidget* view);

  void SetDefaultPaneOptions(int options) { m_nDefaultOptions = options; }
  int GetDefaultPaneOptions() const { return m_nDefaultOptions; }
  // Locked: the splitters between the panes do not move.
  void LockSplitters(bool lock) { m_bLockSplitters = lock; }
  bool IsSplittersLocked() const { return m_bLockSplitters; }
  // The frame's own client area gives its room to the panes.
  void HideClient(bool hide);

  // Appearance the frame sets up before it installs the panes. The theme,
  // the alpha docking context with its stickers and the sticky and themed
  // floating frames are the toolkit's own look here: they are kept so that a
  // caller reads back what it set. The tab position (0 bottom, 1 top, 2 left,
  // 3 right), the tab font and the client margin take effect.
  void SetTheme(int theme) { m_nTheme = theme; }
  int GetTheme() const { return m_nTheme; }
  void SetAlphaDockingContext(bool on) { m_bAlphaContext = on; }
  bool IsAlphaDockingContext() const { return m_bAlphaContext; }
  void SetShowDockingContextStickers(bool on) { m_bStickers = on; }
  bool IsShowDockingContextStickers() const { return m_bStickers; }
  void SetStickyFloatingFrames(bool on) { m_bSticky = on; }
  bool IsStickyFloatingFrames() const { return m_bSticky; }
  void SetThemedFloatingFrames(bool on) { m_bThemedFloating = on; }
  bool IsThemedFloatingFrames() const { return m_bThemedFloating; }
  // The margin, in pixels, at which a dragged pane docks to a frame side.
  void SetSideDockingMargin(const QRect& margin) { m_rcSideMargin = margin; }
  QRect GetSideDockingMargin() const { return m_rcSideMargin; }
  void EnableSideDocking(bool on = true);
  bool IsSideDockingEnabled() const { return m_bSideDocking; }
  void SetClientMargin(int pixels);
  int GetClientMargin() const { return m_nClientMargin; }
  void SetTabPosition(int position);
  int GetTabPosition() const { return m_nTabPosition; }
  // Font of the pane tabs: face name, height in pixels, weight (100-900).
  void SetTabFont(const char* face, int height, int weight);
  // Frame colours of the panes (0x00BBGGRR): index 0-6.
  void SetFrameColor(int index, unsigned color);
  unsigned GetFrameColor(int index) const;
  // Makes the frame ready for panes; CreatePane does it too when needed.
  void InstallDockingPanes();

  std::unique_ptr<CKelvoDockingPaneLayout> CreateLayout() const;
  // The current arrangement into the layout.
  void GetLayout(CKelvoDockingPaneLayout* layout) const;
  // Puts a loaded arrangement back: panes it names are made when missing.
  // False when the frame's arrangement in it could not be applied (the panes
  // then stay where they were made).
  bool SetLayout(const CKelvoDockingPaneLayout& layout);

  QMainWindow* GetFrame() const { return m_pFrame; }
  int GetPaneCount() const { return static_cast<int>(m_panes.size()); }

  // The panes' side.
  void NotifyOwner(int code, DockingPane* pane);
  bool IsTabbed(const DockingPane* pane) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DockingPane* MakePane(int id, const QString& title);
  void OnFocusChanged(QWidget* now);

  QMainWindow* m_pFrame;
  std::map<int, DockingPane*> m_panes;  // children of the frame
  std::function<int(int, CKelvoDockingPane*)> m_notify;
  int m_nDefaultOptions = 0;
  bool m_bLockSplitters = false;
  int m_nTheme = 0;
  bool m_bAlphaContext = false;
  bool m_bStickers = false;
  bool m_bSticky = false;
  bool m_bThemedFloating = false;
  QRect m_rcSideMargin;
  bool m_bSideDocking = true;
  int m_nClientMargin = 0;
  int m_nTabPosition = 0;
  unsigned m_frameColors[7] = {};
  QFont m_tabFont;
  bool m_hasTabFont = false;
};
