#pragma once
// The batch-group settings "批量设置" (template 221) of both account panes:
// the user edits working copies of the batch groups of one kind of account
// (mode 1 fund accounts, mode 0 operation accounts) in three grids - groups,
// the current group's members, all accounts - and 确定 replaces the store's
// groups, tells the account views and saves them. No grid shows a selection:
// each has at most one marked row, whose items carry the mark colour. Names
// run through CNameInputDlg, the search through CAccountSearchDropDlg, whose
// picks arrive at this dialog's window. Texts are GBK. User-interface thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CAccountSearchDropDlg.h"
#include "CKelvoReportControl.h"
#include "WndHandle.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

class BatchAccountGroup;
class CNameInputDlg;
class KelvoPrompt;
class MainFrameServices;
class VirtualBatchAccountGroup;

class CBatchGroupSetDlg : public WndReceiver {
 public:
  static constexpr int kDialogId = 221;
  static constexpr int kOperationMode = 0;
  static constexpr int kFundMode = 1;
  static constexpr int kIdCancel = 2;
  // Controls.
  static constexpr int kAddGroupButton = 1081;
  static constexpr int kDeleteGroupButton = 1158;
  static constexpr int kMoveInButton = 1159;
  static constexpr int kMoveOutButton = 1160;
  static constexpr int kConfirmButton = 1162;
  static constexpr int kCancelButton = 1163;
  static constexpr int kSearchAddButton = 1196;
  static constexpr int kSearchEdit = 1076;
  static constexpr int kGroupsGrid = 1;
  static constexpr int kMembersGrid = 2;
  static constexpr int kAccountsGrid = 3;
  // The seven buttons in the order of their controls above, with their captions.
  static constexpr int kButtonIds[7] = {kAddGroupButton, kDeleteGroupButton, kMoveInButton, kMoveOutButton,
                                        kConfirmButton,  kCancelButton,      kSearchAddButton};
  static constexpr const char* kButtonCaptions[7] = {"添加分组 ", "删除分组 ", "<== ", "==> ",
                                                     "确定 ",     "取消 ",     "添加 "};
  static constexpr const char* kTitle = "批量设置";
  static constexpr const char* kGroupsLabel = "分组: ";
  static constexpr const char* kMembersLabel = "分组中的账户: ";
  static constexpr const char* kAccountsLabel = "所有的账户: ";
  static constexpr const char* kRenameHint = "(双击修改)";
  static constexpr const char* kSearchLabel = "帐号搜索:";
  static constexpr const char* kNameColumn = "名称";
  static constexpr const char* kBrokerColumn = "经济公司";
  static constexpr int kColumnWidth = 150;
  static constexpr int32_t kMarkColor = 0x00E67805;  // RGB(5,120,230)
  static constexpr int32_t kRowColor = 0x00FFFFFF;
  static constexpr int32_t kBackColor = 0x00F1F1F1;
  // The drop-down under the search edit: after a text change, after a move.
  static constexpr int kDropWidth = 100;
  static constexpr int kDropHeight = 120;
  static constexpr int kDropMovedHeight = 80;
  // Messages.
  static constexpr const char* kDuplicateGroupText = "组名重复!";
  static constexpr const char* kDuplicateGroupCaption = "提示!";
  static constexpr const char* kRenameFailedText = "组名已存在，修改失败!";
  static constexpr const char* kCheckAccountText = "请检查帐号是否正确?";
  static constexpr const char* kAccountExistsText = "账户已存在!";
  static constexpr const char* kSaveFailedText = "保存失败";
  // Key codes the rules test.
  static constexpr int kKeyTab = 9;
  static constexpr int kKeyEnter = 13;
  static constexpr int kKeyEscape = 27;
  static constexpr int kKeyUp = 38;
  static constexpr int kKeyDown = 40;

  // Where a key goes after the dialog's rules: eaten, to the focused control
  // only (the dialog's own Tab and Esc do nothing), or the dialog's default.
  enum class KeyRoute { kHandled, kControlOnly, kDefault };
  // Where a left press fell.
  enum class PressTarget { kSearchEdit, kDropDown, kElsewhere };

  using Rect = CAccountSearchDropDlg::Rect;
  // Runs the name input modally: CNameInputDlg::kIdOk or kIdCancel.
  using NameInputRunner = std::function<int(CNameInputDlg&)>;

  // parent gives the account views (borrowed, may be null); the stores are the
  // application's. The prompt is borrowed.
  CBatchGroupSetDlg(int mode, MainFrameServices* parent, KelvoPrompt& prompt);
  ~CBatchGroupSetDlg() override;
  CBatchGroupSetDlg(const CBatchGroupSetDlg&) = delete;
  CBatchGroupSetDlg& operator=(const CBatchGroupSetDlg&) = delete;

  // Without a runner every name input is cancelled.
  void SetNameInputRunner(NameInputRunner runner) { m_runNameInput = std::move(runner); }
  // Told after each change of the search text the model made.
  void SetChangeHandler(std::function<void()> changed) { m_changed = std::move(changed); }

  // The grids filled from the store, the first group current; the drop-down made.
  void OnInitDialog();

  // Buttons.
  void OnAddGroup();
  void OnDeleteGroup();
  void OnSearchAdd();
  void OnMoveIn();
  void OnMoveOut();
  void OnConfirm();
  void OnCancelButton();
  // Grid notifications (each grid's clicks, right clicks and double clicks).
  void OnGridNotify(const ReportNotify& notify);
  void OnGroupClick(CKelvoReportRow* row);
  void OnGroupDblClick(CKelvoReportRow* row);
  void OnMemberClick(CKelvoReportRow* row);
  void OnMemberDblClick(CKelvoReportRow* row);
  void OnAccountClick(CKelvoReportRow* row);
  void OnAccountDblClick(CKelvoReportRow* row);

  // Edit 1076: a new text (EN_CHANGE follows), and the edit's place on the
  // screen, which the widget keeps current.
  void SetSearchText(const std::string& text);
  const std::string& GetSearchText() const { return m_strSearch; }
  void SetSearchEditRect(const Rect& screen) { m_editRect = screen; }
  void OnSearchTextChanged();
  // WM_MOVE: the shown drop-down follows the edit.
  void OnMove();
  // UM_AccountPicked.
  void OnWndMessage(WndMessage& message) override;

  // The keyboard and mouse rules ahead of the dialog's own processing.
  KeyRoute PreTranslateKeyDown(int key, bool focusOnSearchEdit);
  void PreTranslateLButtonDown(PressTarget target);

  WndHandle GetHandle() const { return m_registration.GetHandle(); }
  int GetMode() const { return m_nMode; }
  // 0 while open; kIdCancel once closed (by 确定 as well).
  int GetResult() const { return m_nResult; }
  CKelvoReportControl& GetGroupsGrid() { return m_groupsGrid; }
  CKelvoReportControl& GetMembersGrid() { return m_membersGrid; }
  CKelvoReportControl& GetAccountsGrid() { return m_accountsGrid; }
  // Null before OnInitDialog.
  CAccountSearchDropDlg* GetDropDown() const { return m_pDropDown.get(); }
  // The marked row's index of a grid, -1 for none.
  static int MarkedRow(const CKelvoReportControl& grid);

 private:
  struct Member {
    std::string accountId;
    std::string brokerId;  // fund accounts only
  };
  bool IsFund() const { return m_nMode != kOperationMode; }
  void SetUpGrid(CKelvoReportControl& grid, int id, bool brokerColumn);
  void FillGrids();
  void AddMemberRow(const Member& member);
  void ShowMembers(void* group);
  static void ClearMarks(CKelvoReportControl& grid);
  static void MarkRow(CKelvoReportRow* row, bool allItems);
  CKelvoReportRow* MarkedGroupRow() const;
  void* CurrentGroup() const;
  Member MemberOfRow(const CKelvoReportRow* row) const;
  void AddToCurrentGroup(const Member& member);
  void RemoveFromCurrentGroup(const Member& member);

  // The working groups, by mode; a groups row's bookmark points at one.
  void* NewGroup(const std::string& name);
  void FreeGroup(void* group);
  std::string NameOf(const void* group) const;
  void Rename(void* group, const std::string& name);
  std::vector<Member> MembersOf(const void* group) const;
  bool Has(const void* group, const Member& member) const;
  // True when the store's account was appended.
  bool Append(void* group, const Member& member);
  void Remove(void* group, const Member& member);
  void Changed();

  const int m_nMode;
  MainFrameServices* m_pParent;
  KelvoPrompt& m_prompt;
  CKelvoReportControl m_groupsGrid;
  CKelvoReportControl m_membersGrid;
  CKelvoReportControl m_accountsGrid;
  std::unique_ptr<CAccountSearchDropDlg> m_pDropDown;
  std::vector<std::unique_ptr<VirtualBatchAccountGroup>> m_virtualGroups;
  std::vector<std::unique_ptr<BatchAccountGroup>> m_realGroups;
  NameInputRunner m_runNameInput;
  std::function<void()> m_changed;
  std::string m_strSearch;
  Rect m_editRect;
  int m_nResult = 0;
  WndRegistration m_registration{this};
};
