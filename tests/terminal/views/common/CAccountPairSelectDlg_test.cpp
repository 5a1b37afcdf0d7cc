// The two account-pair pickers (224 and 256) over stores filled the way the
// start-up query fills them: which operation accounts each fund account
// offers, the fund box and its preset, the refusals of OK, what Cancel
// keeps, and 256's instrument box.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "CPosSyncSelectDlg.h"
#include "CVirtualAccountSelectDlg.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KelvoPrompt.h"
#include "PickerStoresTestSupport.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"

namespace {

// Checks two dialogs that pair a fund account with an operation account, by calling their handlers
// directly and reading their public lists and selections. Each test sets the preset or allows a
// choice, then calls OnInitDialog, which fills the boxes; choosing a fund account refills the
// operation box, and OnOK either commits the pair or asks the scripted prompt and leaves the
// operation account null. PickerCase holds one such run as a table row: the setup first, then the
// expected boxes, then the expected result of OK.
struct PickerCase {
  const char* name;
  const char* preset;  // null: none
  bool fundChoice;
  const char* chooseFund;  // chosen in box 1075 after the start, null: none
  std::vector<std::string> offered;
  std::string fundText;
  bool fundBoxEnabled;
  const char* refusal;  // what OK shows, null: accepted
  const char* chosenOperation;
  const char* chosenFund;
};

// GoogleTest finds this overload through the argument's type and uses it to name a failing
// parameter; otherwise it would print the struct's raw bytes.
void PrintTo(const PickerCase& c, std::ostream* os) { *os << c.name; }

class AccountPairPickerTest : public ::testing::TestWithParam<PickerCase> {};

TEST_P(AccountPairPickerTest, OffersTheGroupsOperationAccountsAndChecksOk) {
  const PickerCase& c = GetParam();
  PickerStores stores;
  ScriptedPrompt prompt;
  CVirtualAccountSelectDlg dialog(stores.Services(), prompt);
  // The preset and the permission to choose are both given before OnInitDialog, which builds the
  // boxes from them.
  if (c.preset != nullptr) dialog.SetRealAccount(stores.Fund(c.preset));
  if (c.fundChoice) dialog.EnableRealAccountChoice();
  dialog.OnInitDialog();
  // The fund box lists the same three accounts in each case, whether or not the user may choose
  // among them.
  EXPECT_EQ(dialog.m_fundList.Entries(), (std::vector<std::string>{"F1", "F2", "F3"}));
  if (c.chooseFund != nullptr) {
    // The test stands in for the list box: it stores the selected index, then calls the change
    // handler that refills the operation box.
    dialog.m_nFundSel = dialog.m_fundList.FindStringExact(c.chooseFund);
    dialog.OnSelChangeRealAccount();
  }
  EXPECT_EQ(dialog.m_operationList.Entries(), c.offered);
  // The first offered account is preselected, so OK can succeed without a pick; an empty box has
  // selection -1.
  EXPECT_EQ(dialog.m_nOperationSel, c.offered.empty() ? -1 : 0);
  EXPECT_EQ(dialog.GetOfferedAccounts().size(), c.offered.size());
  EXPECT_EQ(dialog.GetFundText(), c.fundText);
  EXPECT_EQ(dialog.IsFundBoxEnabled(), c.fundBoxEnabled);

  const bool accepted = dialog.OnOK();
  EXPECT_EQ(accepted, c.refusal == nullptr);
  if (c.refusal != nullptr) {
    ASSERT_EQ(prompt.GetAsked().size(), 1u);
    EXPECT_EQ(prompt.GetAsked()[0].text, c.refusal);
    EXPECT_EQ(dialog.GetVirtualAccount(), nullptr);
    // Refused cases end here, because their expected ids are null and there is no chosen operation
    // account to read.
    return;
  }
  EXPECT_TRUE(prompt.GetAsked().empty());
  ASSERT_NE(dialog.GetVirtualAccount(), nullptr);
  EXPECT_STREQ(dialog.GetVirtualAccount()->accountId.c_str(), c.chosenOperation);
  ASSERT_NE(dialog.GetRealAccount(), nullptr);
  EXPECT_STREQ(dialog.GetRealAccount()->accountId.c_str(), c.chosenFund);
}

// In NoPresetShowsTheFirst the box shows F1, yet nothing is offered and OK refuses: the text shown
// is not a chosen account, since a preset F1 offers O1, O3 and O4. In ChoiceAllowedNothingChosen
// both accounts are lacking, and the prompt names the fund account, so that check comes first.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, AccountPairPickerTest,
    ::testing::Values(
        // Store order, once per matching link: group 1's then group 2's accounts interleaved by id.
        PickerCase{"PresetInTheDisabledBox", "F1", false, nullptr, {"O1", "O3", "O4"}, "F1", false, nullptr, "O1", "F1"},
        PickerCase{"LinkedTwiceListedTwice", "F2", false, nullptr, {"O1", "O1", "O3", "O3"}, "F2", false, nullptr, "O1",
                   "F2"},
        PickerCase{"PresetInNoGroup", "F3", false, nullptr, {}, "F3", false, CAccountPairSelectDlg::kNoOperationText,
                   nullptr, nullptr},
        PickerCase{"NoPresetShowsTheFirst", nullptr, false, nullptr, {}, "F1", false,
                   CAccountPairSelectDlg::kNoOperationText, nullptr, nullptr},
        PickerCase{"ChoiceAllowedNothingChosen", nullptr, true, nullptr, {}, "", true,
                   CAccountPairSelectDlg::kNoFundText, nullptr, nullptr},
        PickerCase{"ChoiceAllowedFundChosen", nullptr, true, "F1", {"O1", "O3", "O4"}, "F1", true, nullptr, "O1", "F1"}),
    [](const ::testing::TestParamInfo<PickerCase>& info) { return std::string(info.param.name); });

TEST(AccountPairPicker, AnotherFundAccountRefillsTheOperationBoxAndSelectsItsFirst) {
  PickerStores stores;
  ScriptedPrompt prompt;
  CVirtualAccountSelectDlg dialog(stores.Services(), prompt);
  dialog.EnableRealAccountChoice();
  dialog.OnInitDialog();
  dialog.m_nFundSel = 0;  // F1
  dialog.OnSelChangeRealAccount();
  // Moves off the first row, so that the 0 expected after the refill proves a reset; a kept index
  // 2 would point at O3 in the new list.
  dialog.m_nOperationSel = 2;  // O4
  dialog.m_nFundSel = 1;  // F2
  dialog.OnSelChangeRealAccount();
  EXPECT_EQ(dialog.m_operationList.Entries(), (std::vector<std::string>{"O1", "O1", "O3", "O3"}));
  EXPECT_EQ(dialog.m_nOperationSel, 0);
  // The fund account follows the box at once, before OK is called.
  EXPECT_EQ(dialog.GetRealAccount(), stores.Fund("F2"));
  // Row 3 is the second of the two O3 entries, and it must yield the same id as row 2.
  dialog.m_nOperationSel = 3;
  ASSERT_TRUE(dialog.OnOK());
  EXPECT_STREQ(dialog.GetVirtualAccount()->accountId.c_str(), "O3");
}

TEST(AccountPairPicker, CancelKeepsThePresetAndChoosesNothing) {
  PickerStores stores;
  ScriptedPrompt prompt;
  CVirtualAccountSelectDlg dialog(stores.Services(), prompt);
  dialog.SetRealAccount(stores.Fund("F2"));
  dialog.OnInitDialog();
  // Cancel ends the run and changes nothing.
  EXPECT_EQ(dialog.GetRealAccount(), stores.Fund("F2"));
  // F2 has operation accounts and the first is preselected at the start, but a preselected row
  // counts as chosen only once OnOK accepts it.
  EXPECT_EQ(dialog.GetVirtualAccount(), nullptr);
}

TEST(PosSyncSelectDlg, ListsTradingInstrumentsOfOtherClassesSortedAndTakesATypedOne) {
  PickerStores stores;
  InstrumentManager instruments(nullptr, nullptr, nullptr);
  instruments.AddInstrument(MakeFutures("rb2410", "rb", "SHFE"));
  instruments.AddInstrument(MakeFutures("IF2409", "IF", "CFFEX"));
  instruments.AddInstrument(MakeOption("m2409-C-3000", "m_o", "DCE", "m2409", '1', 3000));
  InstrumentInfo* combination = MakeFutures("SP m2409&m2501", "m", "DCE");
  combination->ProductClass = '3';
  instruments.AddInstrument(combination);
  InstrumentInfo* nine = MakeFutures("x2409", "x", "DCE");
  nine->ProductClass = '9';
  instruments.AddInstrument(nine);
  InstrumentInfo* stopped = MakeFutures("a2409", "a", "DCE");
  stopped->IsTrading = 0;
  instruments.AddInstrument(stopped);
  ScriptedPrompt prompt;
  CPosSyncSelectDlg dialog(stores.Services(), &instruments, prompt);
  dialog.SetRealAccount(stores.Fund("F1"));
  dialog.OnInitDialog();
  EXPECT_EQ(dialog.m_instrumentList.Entries(), (std::vector<std::string>{"IF2409", "m2409-C-3000", "rb2410"}));
  EXPECT_EQ(dialog.m_operationList.Entries(), (std::vector<std::string>{"O1", "O3", "O4"}));
  EXPECT_FALSE(dialog.IsFundBoxEnabled());
  EXPECT_EQ(dialog.GetFundText(), "F1");

  // No instrument: refused, nothing chosen.
  EXPECT_FALSE(dialog.OnOK());
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  // An operation account is already preselected here, so the empty instrument text is the only
  // cause of the refusal.
  EXPECT_EQ(prompt.GetAsked()[0].text, CPosSyncSelectDlg::kNoInstrumentText);
  EXPECT_EQ(dialog.GetVirtualAccount(), nullptr);

  // A typed id not in the list is taken as typed.
  dialog.m_strInstrumentText = "zz9999";
  // Index 2 of O1, O3, O4 is O4, which shows that the pick is used and not the preselected first
  // row.
  dialog.m_nOperationSel = 2;
  ASSERT_TRUE(dialog.OnOK());
  EXPECT_EQ(dialog.GetInstrument(), "zz9999");
  EXPECT_STREQ(dialog.GetVirtualAccount()->accountId.c_str(), "O4");
  EXPECT_EQ(dialog.GetRealAccount(), stores.Fund("F1"));
}

TEST(PosSyncSelectDlg, AFundAccountWithoutOperationAccountsIsRefusedBeforeTheInstrument) {
  PickerStores stores;
  ScriptedPrompt prompt;
  // The instrument manager is null, so the dialog must start without one and its instrument stays
  // empty.
  CPosSyncSelectDlg dialog(stores.Services(), nullptr, prompt);
  dialog.SetRealAccount(stores.Fund("F3"));
  dialog.OnInitDialog();
  EXPECT_TRUE(dialog.m_operationList.Entries().empty());
  EXPECT_FALSE(dialog.OnOK());
  // Both the operation account and the instrument are lacking, but a single prompt appears, and it
  // names the operation account.
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(prompt.GetAsked()[0].text, CAccountPairSelectDlg::kNoOperationText);
}

}  // namespace
