/*
 * Builds the docking panes in one of two ways: a style file that loads is applied and then
 * corrected pane by pane, otherwise the panes are created with their default titles. The expected
 * order is Build, then AttachView for the panes, then FinishBuild, which remembers pane 4 for the
 * save at close. Until Build has made the manager, the other calls do nothing, or answer that a
 * pane is missing, closed and not hidden, or that saving failed.
 */
#include "PaneLayout.h"

#include <QLabel>
#include <QMainWindow>

#include "CKelvoDockingPane.h"
#include "CKelvoDockingPaneLayout.h"
#include "CKelvoDockingPaneManager.h"
#include "LoginSharedFields.h"
#include "PaneIds.h"
#include "PaneViewRegistry.h"
#include "PublicData.h"

namespace {

constexpr int kBit1 = 1;
constexpr unsigned kLightGrey = 0xDCDCDC;  // (220, 220, 220)
constexpr unsigned kBlack = 0x000000;
// The low byte is red, so 0xBB7625 reads as blue 0xBB = 187, green 0x76 = 118, red 0x25 = 37.
constexpr unsigned kBlue = 0xBB7625;       // (37, 118, 187)

// Both corners belong to the rectangle in Qt, so its width is right - left + 1: edges 0 and 1199
// make 1200 pixels.
QRect FromEdges(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

}  // namespace

PaneLayout::PaneLayout(QMainWindow* frame, const std::string& layoutFile, const PublicData* publicData,
                       const LoginSharedFields* login)
    : m_pFrame(frame), m_strLayoutFile(layoutFile), m_pPublicData(publicData), m_pLogin(login) {}

PaneLayout::~PaneLayout() = default;

bool PaneLayout::IsGroupPlatform() const { return m_pPublicData != nullptr && m_pPublicData->IsGroupPlatform(); }

// Returns literals, so the caller frees nothing. An id without a case, such as 17, gets an empty
// title, and only 13 depends on the platform.
const char* PaneLayout::DefaultTitle(int id, bool groupPlatform) {
  switch (id) {
    case 1: return "操作账户";
    case 2: return "资金账户";
    case 3: return "出现风险账户";
    case 4: return "当前持仓";
    case 5: return "本地报单";
    case 6: return "所有报单";
    case 7: return "行情";
    case 8: return "持仓明细";
    case 9: return "异常提示";
    case 10: return "成交明细";
    case 16: return "持仓查看";
    case 11: return "操作账户总持仓";
    case 12: return "资金账户总持仓";
    case 13: return groupPlatform ? "资金账户分组" : "产品";
    case 14: return "报单审核";
    case 15: return "风控方案";
    case 18: return "停板风险账户";
    case 19: return "风险试算";
    case 20: return "持仓与试算";
    case 21: return "操作账户风控方案";
    case 22: return "资金账户持仓量监控";
    case 23: return "资金账户周交易量监控";
    case 24: return "临近交割月持仓";
    case 25: return "资金账户申报费监控面板";
    case 26: return "所有自成交";
    default: return "";
  }
}

void PaneLayout::Build() {
  m_pManager = std::make_unique<CKelvoDockingPaneManager>(m_pFrame);
  // The handler reaches the manager only here, so SetNotifyHandler has to be called before Build.
  if (m_notify) m_pManager->SetNotifyHandler(m_notify);
  m_pManager->SetTheme(9);
  m_pManager->SetAlphaDockingContext(true);
  m_pManager->SetShowDockingContextStickers(true);
  m_pManager->SetStickyFloatingFrames(true);
  m_pManager->SetThemedFloatingFrames(true);
  m_pManager->SetSideDockingMargin(QRect(2, 2, 2, 2));
  m_pManager->EnableSideDocking(true);
  m_pManager->SetClientMargin(0);
  for (int i = 0; i < 5; ++i) m_pManager->SetFrameColor(i, kLightGrey);
  m_pManager->SetFrameColor(5, kBlack);
  m_pManager->SetFrameColor(6, kBlue);
  m_pManager->SetTabPosition(0);
  m_pManager->SetTabFont("Arial", 15, 500);
  m_pManager->InstallDockingPanes();

  CKelvoDockingPaneLayout layout;
  // An empty path skips the load, and a failed load takes the same branch as no file: the default
  // arrangement.
  m_bRestored = !m_strLayoutFile.empty() && layout.LoadFromFile(m_strLayoutFile.c_str(), "config");
  if (m_bRestored) {
    m_pManager->SetLayout(layout);
    RepairRestored();
  } else {
    CreateAll();
  }
}

// Docks the new pane along the top third of the frame. For a frame 1200 by 900, rect() has bottom
// 899, so the pane gets edges 0 to 299. Call it only once the manager exists.
CKelvoDockingPane* PaneLayout::CreateMissing(int id, const char* title) {
  const QRect client = m_pFrame->rect();
  CKelvoDockingPane* pane = m_pManager->CreatePane(id, FromEdges(client.left(), 0, client.right(), client.bottom() / 3),
                                                   CKelvoDockingPaneManager::kDockTop);
  pane->SetTitle(title);
  return pane;
}

void PaneLayout::CreateAll() {
  const bool group = IsGroupPlatform();
  for (int id : PaneIds::kCreationOrder) {
    CreateMissing(id, DefaultTitle(id, group));
    // On the group platform these panes are created and then closed, not left out; RepairRestored
    // closes the same ids.
    if (group && (id == 14 || id == 15 || (id >= 20 && id <= 23))) m_pManager->ClosePane(id);
  }
}

void PaneLayout::RepairRestored() {
  const bool group = IsGroupPlatform();
  // Yields the pane only if it exists and its options have bit 1 set: options 5 pass, options 4 do
  // not. A pane filtered out here keeps its saved title and options.
  auto withBit1 = [this](int id) {
    CKelvoDockingPane* pane = m_pManager->FindPane(id);
    return pane != nullptr && (pane->GetOptions() & kBit1) != 0 ? pane : nullptr;
  };
  auto closeOnGroup = [this, group](int id) {
    if (group) m_pManager->ClosePane(id);
  };

  for (int id : {1, 2})
    if (CKelvoDockingPane* pane = withBit1(id)) {
      pane->SetTitle(DefaultTitle(id, group));
      pane->SetOptions(0);
    }
  for (int id : {3, 7, 8, 9, 10, 11, 12})
    if (CKelvoDockingPane* pane = withBit1(id)) pane->SetOptions(0);
  if (CKelvoDockingPane* pane = withBit1(4)) {
    pane->SetOptions(0);
    pane->SetTitle("当前持仓");
  }
  for (int id : {5, 6})
    if (CKelvoDockingPane* pane = m_pManager->FindPane(id); pane != nullptr && pane->GetOptions() != 0)
      pane->SetOptions(0);

  if (CKelvoDockingPane* pane = m_pManager->FindPane(16)) {
    if ((pane->GetOptions() & kBit1) != 0) {
      m_pManager->LockSplitters(true);
      m_pManager->SetDefaultPaneOptions(m_pManager->GetDefaultPaneOptions() | 1 | 2 | 4 | 32);
      pane->SetOptions(0);
    }
  } else {
    const QRect client = m_pFrame->rect();
    // With a bottom of 899 the pane spans 599 to 799, in the lower third of the frame.
    const int top = client.bottom() * 2 / 3;
    CKelvoDockingPane* created = m_pManager->CreatePane(16, FromEdges(client.left(), top, client.right(), top + 200),
                                                        CKelvoDockingPaneManager::kDockBottom);
    created->SetTitle("持仓筛选");
  }

  if (CKelvoDockingPane* pane = withBit1(13)) pane->SetOptions(0);

  CKelvoDockingPane* checks = m_pManager->FindPane(14);
  if (checks == nullptr)
    checks = CreateMissing(14, "报单审核");
  else if ((checks->GetOptions() & kBit1) != 0)
    checks->SetOptions(0);
  // A missing login gives the zero byte, which equals neither '0' nor '1', so the title falls
  // through to the neutral one. Risk '1' with fund '0' gives 待审核投资指令, the reverse gives 待审核投资建议,
  // and equal flags give 报单审核.
  const char risk = m_pLogin != nullptr ? m_pLogin->m_chRiskManager : 0;
  const char fund = m_pLogin != nullptr ? m_pLogin->m_chFundManager : 0;
  checks->SetTitle(risk == '1' && fund == '0' ? "待审核投资指令" : risk == '0' && fund == '1' ? "待审核投资建议" : "报单审核");
  closeOnGroup(14);

  if (CKelvoDockingPane* pane = m_pManager->FindPane(15)) {
    if ((pane->GetOptions() & kBit1) != 0) pane->SetOptions(0);
  } else {
    CreateMissing(15, DefaultTitle(15, group));
  }
  closeOnGroup(15);

  for (int id : {18, 20, 21, 22, 23}) {
    if (CKelvoDockingPane* pane = m_pManager->FindPane(id)) {
      if ((pane->GetOptions() & kBit1) != 0) {
        pane->SetTitle(DefaultTitle(id, group));
        pane->SetOptions(0);
      }
    } else {
      CreateMissing(id, DefaultTitle(id, group));
      // Panes 22 and 23 start closed on both platforms when they have to be added; ones already in
      // the file stay as saved unless the group platform closes them below.
      if (id == 22 || id == 23) m_pManager->ClosePane(id);
    }
    if (id != 18) closeOnGroup(id);
  }

  // These three end up closed whatever the file said, and a pane found in it also gets its default
  // title and the no-docking option.
  for (int id : {19, 24, 26}) {
    if (CKelvoDockingPane* pane = m_pManager->FindPane(id)) {
      pane->SetTitle(DefaultTitle(id, group));
      pane->SetOptions(CKelvoDockingPane::kNoDockable);
    } else {
      CreateMissing(id, DefaultTitle(id, group));
    }
    m_pManager->ClosePane(id);
  }

  if (CKelvoDockingPane* pane = m_pManager->FindPane(25)) {
    pane->SetTitle(DefaultTitle(25, group));
    pane->SetOptions(0);
  } else {
    CreateMissing(25, DefaultTitle(25, group));
  }
}

CKelvoDockingPane* PaneLayout::FindPane(int id) const { return m_pManager ? m_pManager->FindPane(id) : nullptr; }

void PaneLayout::AttachView(int id, PaneViewParts& parts) {
  CKelvoDockingPane* pane = FindPane(id);
  if (pane == nullptr) return;
  QWidget* widget = parts.makeWidget ? parts.makeWidget(nullptr) : nullptr;
  // An empty pane under its title until the pane's view is built.
  if (widget == nullptr) widget = new QLabel();
  widget->setContentsMargins(0, 0, 0, 0);
  m_pManager->AttachView(pane, widget);
}

// Call after Build: RepairRestored may have locked the splitters while handling pane 16, and this
// unlocks them.
void PaneLayout::FinishBuild() {
  if (!m_pManager) return;
  m_pManager->HideClient(true);
  m_pHoldingsPane = m_pManager->FindPane(4);
  m_pManager->LockSplitters(false);
}

void PaneLayout::ShowPane(int id, bool activate) {
  if (m_pManager) m_pManager->ShowPane(id, activate);
}

void PaneLayout::ClosePane(int id) {
  if (m_pManager) m_pManager->ClosePane(id);
}

void PaneLayout::FloatPane(int id, const FrameRect& rect) {
  if (CKelvoDockingPane* pane = FindPane(id))
    m_pManager->FloatPane(pane, FromEdges(rect.left, rect.top, rect.right, rect.bottom));
}

bool PaneLayout::IsPaneClosed(int id) const { return !m_pManager || m_pManager->IsPaneClosed(id); }

bool PaneLayout::IsPaneHidden(int id) const { return m_pManager && m_pManager->IsPaneHidden(id); }

void PaneLayout::SaveLayout() {
  // The standard title goes back before the arrangement is read, so a title given to the pane
  // while running is not the one in place when saving.
  if (m_pHoldingsPane != nullptr) m_pHoldingsPane->SetTitle("当前持仓");
  SaveLayoutAs("style.dat");
}

bool PaneLayout::SaveLayoutAs(const char* path) {
  if (!m_pManager) return false;
  std::unique_ptr<CKelvoDockingPaneLayout> layout = m_pManager->CreateLayout();
  m_pManager->GetLayout(layout.get());
  return layout->SaveToFile(path, "config");
}
