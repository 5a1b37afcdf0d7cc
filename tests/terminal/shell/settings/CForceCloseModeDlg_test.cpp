// The force-close mode page: setting 14 read and written.
#include "CForceCloseModeDlg.h"

#include "SettingsTestSupport.h"

namespace {

// Tests the force-close page against setting 14 in systemconfig. SQL prepares the row, ReloadHost
// brings it into the host, and a page built afterwards reads it in OnInitDialog. What Apply does
// is checked in the table, the notices and the host's store.
class CForceCloseModeDlgTest : public SettingsTest {};

TEST_F(CForceCloseModeDlgTest, OnlyExactlyOneOpensAutomatic) {
  struct Case {
    const char* setup;
    bool automatic;
  };
  // A missing row, 0 and 2 all open as not automatic.
  const Case cases[] = {{"delete from systemconfig where id=14", false},
                        {"insert or replace into systemconfig(id,value,valuestr) values(14,1,' ')", true},
                        {"update systemconfig set value=2 where id=14", false},
                        {"update systemconfig set value=0 where id=14", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    Exec(c.setup);
    ReloadHost();
    CForceCloseModeDlg page(*host);
    page.OnInitDialog();
    EXPECT_EQ(page.IsAutomatic(), c.automatic);
  }
}

TEST_F(CForceCloseModeDlgTest, ApplyInsertsThenUpdates) {
  Exec("delete from systemconfig where id=14");
  ReloadHost();
  CForceCloseModeDlg page(*host);
  page.OnInitDialog();
  page.SetAutomatic(true);
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(Int("select value from systemconfig where id=14"), 1);
  EXPECT_EQ(Int("select count(*) from systemconfig where id=14"), 1);
  page.SetAutomatic(false);
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(Int("select value from systemconfig where id=14"), 0);
  EXPECT_EQ(host->LastNotice(), " 设置完成");

  // The row exists by now, so Apply updates it and hits this forced failure. The store still takes
  // the new 1 although Apply returns false.
  FailOn("UPDATE", "systemconfig", "NEW.id=14");
  page.SetAutomatic(true);
  EXPECT_FALSE(page.Apply());
  EXPECT_EQ(host->LastNotice(), "保存失败");
  EXPECT_EQ(host->store.GetConfig(14)->value, 1);  // the running program uses it
}

}  // namespace
