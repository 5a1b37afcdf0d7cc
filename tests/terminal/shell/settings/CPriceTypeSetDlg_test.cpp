// The price-type page: the grid from the held instruments, the editor's
// posted edits, and what Save keeps. The held instruments come from the
// settings host's data manager double (UM_HeldInstruments, pumped by hand).
#include "CPriceTypeSetDlg.h"

#include "PriceTypeEdit.h"
#include "SettingsTestSupport.h"

namespace {

// Messages are not delivered by themselves here: the answer with the held instruments and the
// editor's edits stay queued until a test pumps them.
class CPriceTypeSetDlgTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    AddCatalogue(*host);
  }
  // Static and given its host, because tests that reload the host have to fill the new one again.
  static void AddCatalogue(RecordingSettingsHost& to) {
    to.instruments.AddInstrument(MakeFutures("cu2409", "cu", "SHFE", 10));
    to.instruments.AddInstrument(MakeFutures("cu2410", "cu", "SHFE", 10));
    to.instruments.AddInstrument(MakeFutures("cu2411", "cu", "SHFE", 10));
    to.instruments.AddInstrument(MakeFutures("SR409", "SR", "CZCE", 0.5));
    // Neither sorted nor grouped, so the order of the grid's rows has to come from the page.
    to.held = {"cu2410", "SR409", "cu2409", "cu2411"};
  }
  // The pump delivers the answer with the held instruments. Without it the grid would not be
  // filled yet.
  std::unique_ptr<CPriceTypeSetDlg> Open() {
    auto page = std::make_unique<CPriceTypeSetDlg>(*host);
    page->OnInitDialog();
    Pump();
    return page;
  }
  // What the editor posts when the user picks type (value for a custom price).
  void Pick(CPriceTypeSetDlg& page, int productRow, int instrumentRow, int type, const std::string& value = "",
            bool commit = false) {
    // A click in column 1 opens the editor over that cell. An instrument row of -1 means the
    // product row itself.
    page.OnGridClick(productRow, instrumentRow, 1, {10, 20, 100, 18});
    CPriceTypeEditDlg& editor = page.GetEditor();
    if (type == CPriceTypeSetDlg::kCustomType) {
      editor.OnSelectionChange(type);
      editor.SetValueFieldText(value);
      // A custom price can be confirmed in two ways: by applying the page while the editor is
      // open, or by Enter in the value field.
      if (commit)
        page.Apply();
      else
        editor.OnEnter();
    } else {
      editor.OnSelectionChange(type);
    }
    // The editor only posts its edit, so the grid changes here and not in the calls above.
    Pump();
  }
  // One string for each stored entry, as instrument, type and price. The price column holds a real
  // number, so zero reads "0.0".
  std::vector<std::string> StoredMap() {
    return Column("select Instrument||':'||PriceType||':'||Price from TryRiskPriceConfig order by Instrument");
  }
};

// Covers both directions between a cell's text and its price type. A plain number is read as a
// custom price, type 5, while text that is neither a known name nor a number falls back to type 0.
TEST(PriceTypeTexts, ParseAndFormat) {
  struct Parse {
    const char* text;
    int type;
  };
  for (const Parse& c : std::vector<Parse>{{"最新价", 0}, {"均价", 1}, {"今结算", 2}, {"今收盘", 3}, {"停板价", 4},
                                           {"自定义", 5}, {"3520.5", 5}, {"--", 0}, {"未知", 0}, {"", 0}, {"x1", 0}})
    EXPECT_EQ(CPriceTypeSetDlg::ParsePriceType(c.text), c.type) << c.text;

  // The tick size decides the decimals of a custom price: a tick of 0.5 gives one, a tick of 10
  // gives none. Without an instrument a custom price cannot be formatted and shows as "--".
  InstrumentInfo* halves = MakeFutures("SR409", "SR", "CZCE", 0.5);
  InstrumentInfo* whole = MakeFutures("cu2409", "cu", "SHFE", 10);
  EXPECT_EQ(CPriceTypeSetDlg::FormatPriceSetting(2, 0, nullptr), "今结算");
  EXPECT_EQ(CPriceTypeSetDlg::FormatPriceSetting(5, 3520.5, halves), "3520.5");
  EXPECT_EQ(CPriceTypeSetDlg::FormatPriceSetting(5, 70120, whole), "70120");
  EXPECT_EQ(CPriceTypeSetDlg::FormatPriceSetting(5, 1, nullptr), "--");
  EXPECT_EQ(CPriceTypeSetDlg::FormatPriceSetting(9, 0, whole), "未知");
  // These two were never handed to a host, so the test has to free them itself.
  delete halves;
  delete whole;
}

TEST_F(CPriceTypeSetDlgTest, GridFillsFromTheHeldInstrumentsWithChildrenDescending) {
  Exec("insert or replace into systemconfig(id,value,valuestr) values(22,2,' ')");
  ReloadHost();
  // The reload leaves a host without the catalogue, so it is added again before the page opens.
  AddCatalogue(*host);
  // One entry for an instrument and one for a product. What has no entry, such as "cu", takes the
  // global type from setting 22.
  host->trial.Set("cu2410", 5, 70125.5);
  host->trial.Set("SR", 3, 0);
  auto page = Open();
  EXPECT_TRUE(page->HasHeldInstruments());
  EXPECT_EQ(page->GetComboText(), "今结算");
  const auto& rows = page->GetRows();
  ASSERT_EQ(rows.size(), 2u);
  // Upper case sorts before lower case, so "SR" comes ahead of "cu".
  EXPECT_EQ(rows[0].id, "SR");
  EXPECT_EQ(rows[0].text, "今收盘");
  EXPECT_EQ(rows[1].id, "cu");
  EXPECT_EQ(rows[1].text, "今结算");
  ASSERT_EQ(rows[1].instruments.size(), 3u);
  EXPECT_EQ(rows[1].instruments[0].id, "cu2411");
  EXPECT_EQ(rows[1].instruments[1].id, "cu2410");
  EXPECT_EQ(rows[1].instruments[1].text, "70126");  // the instrument's price format
  EXPECT_EQ(rows[1].instruments[2].id, "cu2409");
}

// Row 1 is "cu" and its instrument row 0 is cu2411, since children run in descending order. The
// steps build on each other within one page.
TEST_F(CPriceTypeSetDlgTest, EditorFlowThroughPostedEdits) {
  auto page = Open();
  // The editor over a product row offers no custom price.
  page->OnGridClick(1, -1, 1, {0, 0, 100, 18});
  EXPECT_EQ(page->GetEditor().GetChoices().size(), 5u);
  page->OnGridClick(1, 0, 1, {0, 0, 100, 18});
  EXPECT_EQ(page->GetEditor().GetChoices().back(), "自定义");
  page->GetEditor().Hide();

  Pick(*page, 1, 0, 5, "0");  // not above 0
  EXPECT_EQ(host->LastNotice(), "输入数值需要大于0");
  // A refused value leaves the editor open for another try and the cell as it was.
  EXPECT_TRUE(page->GetEditor().IsVisible());
  EXPECT_EQ(page->GetRows()[1].instruments[0].text, "最新价");

  Pick(*page, 1, 0, 5, "100.125");
  EXPECT_EQ(page->GetRows()[1].instruments[0].text, "100.12");  // shown rounded, kept exact
  EXPECT_FALSE(page->GetEditor().IsVisible());

  // Changing a product asks first, because it overwrites the type of every instrument below it. No
  // leaves the row alone, Yes changes the product and all its children.
  host->prompt.AddAnswer(KelvoPrompt::kNo);
  Pick(*page, 1, -1, 3);
  EXPECT_EQ(host->LastNotice(), "该品种下所有合约的价格类型将被修改，是否确定修改 ?");
  EXPECT_EQ(page->GetRows()[1].text, "最新价");
  host->prompt.AddAnswer(KelvoPrompt::kYes);
  Pick(*page, 1, -1, 3);
  EXPECT_EQ(page->GetRows()[1].text, "今收盘");
  for (const auto& row : page->GetRows()[1].instruments) EXPECT_EQ(row.text, "今收盘");

  // A key that no longer matches a row sets nothing.
  auto stale = std::make_unique<PriceTypeEdit>();
  stale->priceType = 1;
  stale->cell = std::make_unique<PriceTypeCell>(PriceTypeCell{1, 7, 0});
  page->OnPriceTypeEdited(std::move(stale), 0);
  EXPECT_EQ(page->GetRows()[1].text, "今收盘");
}

// The flag passed with the lost focus says whether the focus stays within the editor. Only leaving
// it altogether, and not while suppressed, posts the value.
TEST_F(CPriceTypeSetDlgTest, EditorPostsWhenItsValueFieldLosesTheFocusToTheOutside) {
  auto page = Open();
  CPriceTypeEditDlg& editor = page->GetEditor();
  page->OnGridClick(1, 2, 1, {0, 0, 100, 18});
  editor.OnSelectionChange(5);
  EXPECT_EQ(editor.GetRect().width, CPriceTypeEditDlg::kWideWidth);
  EXPECT_EQ(Pump(), 0u);  // choosing the custom price posts nothing yet
  editor.SetValueFieldText("3520.5");
  editor.OnValueFieldKillFocus(true);  // to the list
  // While suppression is on, even a loss of focus to the outside must not post.
  editor.SetSuppress(true);
  editor.OnValueFieldKillFocus(false);
  editor.SetSuppress(false);
  EXPECT_EQ(Pump(), 0u);
  editor.OnValueFieldKillFocus(false);
  // Exactly one message, so the value is not posted twice when the editor closes.
  EXPECT_EQ(Pump(), 1u);
  EXPECT_EQ(page->GetRows()[1].instruments[2].text, "3520.50");

  // On reopening, the editor works from the cell's text: "3520.50" is a number, so the custom type
  // is selected and the text goes into the value field.
  page->OnGridClick(1, 2, 1, {0, 0, 100, 18});
  EXPECT_EQ(editor.GetSelected(), 5);  // a custom price selects "自定义"
  EXPECT_EQ(editor.GetValueFieldText(), "3520.50");
  editor.OnListKillFocus(true);
  EXPECT_TRUE(editor.IsVisible());
  editor.OnListKillFocus(false);
  EXPECT_FALSE(editor.IsVisible());
  EXPECT_EQ(Pump(), 0u);
}

// Changing the global type overwrites every row, custom prices included, so it has to be
// confirmed. No puts the selection back to the former type and keeps the custom price of 70000.
TEST_F(CPriceTypeSetDlgTest, GlobalChangeAnsweredYesAndNo) {
  host->trial.Set("cu2409", 5, 70000);
  auto page = Open();
  host->prompt.AddAnswer(KelvoPrompt::kNo);
  page->OnGlobalTypeChange(4);
  EXPECT_EQ(page->GetComboIndex(), 0);
  EXPECT_EQ(page->GetRows()[1].instruments[2].text, "70000");
  host->prompt.AddAnswer(KelvoPrompt::kYes);
  page->OnGlobalTypeChange(4);
  EXPECT_EQ(page->GetComboIndex(), 4);
  EXPECT_EQ(page->GetRows()[1].instruments[2].text, "停板价");
  page->Apply();
  EXPECT_EQ(Int("select value from systemconfig where id=22"), 4);
  // Every stored entry now has type 4, and the old custom price is reset to zero as well.
  for (const std::string& row : StoredMap()) EXPECT_TRUE(row.ends_with(":4:0.0")) << row;
}

TEST_F(CPriceTypeSetDlgTest, SaveKeepsTheExactCustomPriceAndDropsWhatIsNoLongerHeld) {
  // Set before the page opens but missing from the held instruments, so the save has to drop it
  // from the map and from the table.
  host->trial.Set("rb2410", 1, 0);  // no longer held
  auto page = Open();
  // Instrument row 1 is cu2410. Its cell shows two decimals, yet the full 100.125 must reach the
  // table.
  Pick(*page, 1, 1, 5, "100.125");
  page->Apply();
  EXPECT_EQ(host->LastNotice(), " 设置完成");
  EXPECT_EQ(StoredMap(), (std::vector<std::string>{"SR:0:0.0", "SR409:0:0.0", "cu:0:0.0", "cu2409:0:0.0",
                                                   "cu2410:5:100.125", "cu2411:0:0.0"}));
  EXPECT_EQ(host->trial.map.count("rb2410"), 0u);
  EXPECT_EQ(Int("select value from systemconfig where id=22"), 0);
}

TEST_F(CPriceTypeSetDlgTest, ApplyWhileTheEditorIsOpenCommitsAndSaves) {
  const std::vector<std::string> before = StoredMap();
  auto page = Open();
  // Applies with the invalid value 0 still in the open editor. Nothing may be saved then, which
  // the unchanged table and the missing save call confirm.
  Pick(*page, 1, 0, 5, "0", true);
  EXPECT_EQ(host->LastNotice(), "输入数值需要大于0");
  EXPECT_EQ(StoredMap(), before);
  EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "trial.SavePriceSettings"), 0);

  // The editor is still open after the refusal, so a valid value can follow directly. The edit and
  // the save are posted and run in the pump below.
  page->GetEditor().SetValueFieldText("3521");
  page->Apply();
  Pump();
  EXPECT_FALSE(page->GetEditor().IsVisible());
  EXPECT_EQ(page->GetRows()[1].instruments[0].text, "3521.00");
  // Exactly one save: the refused attempt before it must not have left a second one waiting.
  EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "trial.SavePriceSettings"), 1);
  EXPECT_NE(host->LastNotice(), " 设置完成");  // the posted save shows no notice
  EXPECT_EQ(Text("select Price from TryRiskPriceConfig where Instrument='cu2411'"), "3521.0");
}

TEST_F(CPriceTypeSetDlgTest, BeforeTheAnswerOnlySetting22IsStored) {
  host->trial.Set("cu2409", 2, 0);
  // The page is built directly because the helper would pump the answer. Until the answer arrives
  // the page knows no held instruments, so saving its empty grid would wipe the existing entry.
  CPriceTypeSetDlg page(*host);
  page.OnInitDialog();  // the answer is still queued
  page.Apply();
  EXPECT_EQ(host->trial.map.size(), 1u);
  EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "trial.ClearPriceSettings"), 0);
  EXPECT_EQ(Int("select count(*) from systemconfig where id=22"), 1);
  // Delivers the queued answer while the page still exists.
  Pump();
}

TEST_F(CPriceTypeSetDlgTest, ASetting22OutsideTheListSelectsNothingAndSavesZero) {
  // Type 9 is not in the list, so the combo box has no selection, index -1, and rows without an
  // entry of their own stay blank. Saving turns this into type 0.
  Exec("insert or replace into systemconfig(id,value,valuestr) values(22,9,' ')");
  ReloadHost();
  AddCatalogue(*host);
  auto page = Open();
  EXPECT_EQ(page->GetComboIndex(), -1);
  EXPECT_EQ(page->GetRows()[1].text, "");
  page->Apply();
  EXPECT_EQ(Int("select value from systemconfig where id=22"), 0);
  EXPECT_EQ(Text("select PriceType from TryRiskPriceConfig where Instrument='cu'"), "0");
}

TEST_F(CPriceTypeSetDlgTest, AFailedMapSaveRollsSetting22Back) {
  Exec("insert or replace into systemconfig(id,value,valuestr) values(22,1,' ')");
  ReloadHost();
  AddCatalogue(*host);
  // Setting 22 and the price map are saved together, so a failed insert for one instrument has to
  // undo the setting too.
  FailOn("INSERT", "TryRiskPriceConfig", "NEW.Instrument='SR409'");
  auto page = Open();
  host->prompt.AddAnswer(KelvoPrompt::kYes);
  page->OnGlobalTypeChange(3);
  page->Apply();
  EXPECT_EQ(host->LastNotice(), "保存失败");
  EXPECT_EQ(Int("select value from systemconfig where id=22"), 1);
  // Only the database is rolled back. The value in memory has already changed to 3.
  EXPECT_EQ(host->store.GetConfig(22)->value, 3);
}

}  // namespace
