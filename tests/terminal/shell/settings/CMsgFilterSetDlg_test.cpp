// The message keyword page: the list, and table riskmessage replaced on apply.
#include "CMsgFilterSetDlg.h"

#include "SettingsTestSupport.h"

namespace {

// Each test replaces the contents of the table first, so that none depends on the keywords that
// came with the file.
class CMsgFilterSetDlgTest : public SettingsTest {
 protected:
  // Joins position and text into one string such as "0:a", so one comparison covers numbering,
  // order and wording.
  std::vector<std::string> Stored() { return Column("select riskID||':'||message from riskmessage order by riskID"); }
};

TEST_F(CMsgFilterSetDlgTest, AddingRefusesBlanksAndDuplicates) {
  Exec("delete from riskmessage");
  Exec("insert into riskmessage values(7,'外部')");
  CMsgFilterSetDlg page(*host);
  page.LoadKeywords();
  EXPECT_EQ(page.GetKeywords(), (std::vector<std::string>{"外部"}));
  EXPECT_FALSE(page.AddKeyword(""));
  EXPECT_FALSE(page.AddKeyword(" "));
  // An empty text and a single blank are refused silently. Only a duplicate brings up a notice.
  EXPECT_TRUE(host->Notices().empty());
  EXPECT_FALSE(page.AddKeyword("外部"));
  EXPECT_EQ(host->LastNotice(), "该关键词已存在!");
  EXPECT_TRUE(page.AddKeyword("  "));  // two blanks are a keyword
  EXPECT_TRUE(page.AddKeyword("行权"));
  EXPECT_EQ(page.GetKeywords().size(), 3u);
}

TEST_F(CMsgFilterSetDlgTest, ApplyStoresPositionsAndQuotesThenReloadsThePane) {
  Exec("delete from riskmessage");
  // The ids have gaps on purpose. After the second keyword is removed and one added, the rows are
  // stored as 0, 1 and 2: ids are list positions and old ones are not kept.
  Exec("insert into riskmessage values(5,'a'),(9,'b'),(11,'c')");
  CMsgFilterSetDlg page(*host);
  page.LoadKeywords();
  page.RemoveKeyword(1);
  page.AddKeyword("it's \"quoted\"");
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(Stored(), (std::vector<std::string>{"0:a", "1:c", "2:it's \"quoted\""}));
  EXPECT_EQ(host->TakeCalls(), (CallLog{"message.LoadKeyWords", "message.ResetMsg"}));
  EXPECT_EQ(host->LastNotice(), " 设置完成");

  CMsgFilterSetDlg again(*host);
  again.LoadKeywords();
  EXPECT_EQ(again.GetKeywords().back(), "it's \"quoted\"");
  // The size is read once and the front row removed that many times, which empties the list
  // whatever its length.
  for (size_t i = again.GetKeywords().size(); i > 0; --i) again.RemoveKeyword(0);
  EXPECT_TRUE(again.Apply());
  EXPECT_TRUE(Stored().empty());
}

TEST_F(CMsgFilterSetDlgTest, FailedSavesKeepTheOldRows) {
  Exec("delete from riskmessage");
  Exec("insert into riskmessage values(0,'old')");
  // The trigger fires only for the last keyword. By then the old row is deleted and "good" is
  // inserted, so finding just "0:old" shows that both steps were rolled back.
  FailOn("INSERT", "riskmessage", "NEW.message='bad'");
  CMsgFilterSetDlg page(*host);
  page.LoadKeywords();
  page.AddKeyword("good");
  page.AddKeyword("bad");
  EXPECT_FALSE(page.Apply());
  EXPECT_EQ(Stored(), (std::vector<std::string>{"0:old"}));
  EXPECT_NE(LogText().find("<Error>Insert riskmessage fail"), std::string::npos);
  // The message pane is told to reload even though the save failed.
  EXPECT_EQ(host->TakeCalls(), (CallLog{"message.LoadKeyWords", "message.ResetMsg"}));
  EXPECT_EQ(host->LastNotice(), "保存失败");
}

TEST_F(CMsgFilterSetDlgTest, AfterAFailedReadNothingIsDeleted) {
  Exec("alter table riskmessage rename to riskmessage_away");
  CMsgFilterSetDlg page(*host);
  page.LoadKeywords();
  EXPECT_TRUE(page.GetKeywords().empty());
  // The table is back and writable before the apply, so the refusal can only come from the page
  // remembering its failed read. Otherwise the empty list would wipe the row "kept".
  Exec("alter table riskmessage_away rename to riskmessage");
  Exec("delete from riskmessage");
  Exec("insert into riskmessage values(0,'kept')");
  EXPECT_FALSE(page.Apply());
  EXPECT_EQ(Stored(), (std::vector<std::string>{"0:kept"}));
  EXPECT_NE(LogText().find("<Error>Read Riskconfig fail"), std::string::npos);
  EXPECT_EQ(host->LastNotice(), "保存失败");
}

}  // namespace
