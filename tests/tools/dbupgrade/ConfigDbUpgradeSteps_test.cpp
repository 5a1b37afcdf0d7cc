// Older files, base-schema files and reruns end in the final layout; the steps
// that depend on a query take both of their ways; a stopping step undoes the run.
#include "CreateConfigDB.h"
#include "UpgradeTestSupport.h"

namespace {

using Rows = std::vector<std::string>;

// A user's own rows and settings in tables that no later step clears: each
// made where the file at that version has the table, and undone again so that
// the rest of the file can be compared with a fresh one.
struct OwnRow {
  int fromVersion;  // the first version whose file has the table
  // Applied to the old file before the upgrade. The changes of all fitting entries go into the
  // same file, so each has to touch rows that no other entry uses.
  const char* change;
  const char* check;  // a query that finds one row when the change is there
  // Has to restore the value of the final layout, not that of the older file, because the result
  // is compared with a fresh one. For list 5 this means font size -19 and colour 0.
  const char* undo;
};

// An entry takes part when the file's version is at least its fromVersion. A file at 33 gets the
// six entries from version 2 and those from 7 and 32, eight in all, but not the ones from 34, 65
// and 126.
const OwnRow OwnRows[] = {
    {2, "update address set serveraddress='10.0.0.1', port=4100",
     "select 1 from address where serveraddress='10.0.0.1' and port=4100",
     "update address set serveraddress='', port=0"},
    {2, "update cookiedata set userid='trader01', isremember=1", "select 1 from cookiedata where userid='trader01'",
     "update cookiedata set userid='', isremember=0"},
    {2, "update lists set fontsize=-20, forecolor=255 where listid=5",
     "select 1 from lists where listid=5 and fontsize=-20 and forecolor=255",
     "update lists set fontsize=-19, forecolor=0 where listid=5"},
    {2, "update listscolumns set width=150, isvisible=0 where listid=7 and columnname='合约ID'",
     "select 1 from listscolumns where listid=7 and columnname='合约ID' and width=150 and isvisible=0",
     "update listscolumns set width=100, isvisible=1 where listid=7 and columnname='合约ID'"},
    {2, "update panes set isvisible=0 where paneid=1", "select 1 from panes where paneid=1 and isvisible=0",
     "update panes set isvisible=1 where paneid=1"},
    {2, "insert into Instrument(InstrumentName,ProductName,PriceTick) values('cu2501','cu',10)",
     "select 1 from Instrument where InstrumentName='cu2501' and PriceTick=10",
     "delete from Instrument where InstrumentName='cu2501'"},
    {7, "insert into mdinfo values('u','p','9999','10.0.0.2','tcp',41213)", "select 1 from mdinfo where user='u'",
     "delete from mdinfo"},
    {34, "update SOUNDTIP set SoundType=1, FileName='alarm.wav' where ID=2",
     "select 1 from SOUNDTIP where ID=2 and FileName='alarm.wav'",
     "update SOUNDTIP set SoundType=0, FileName='' where ID=2"},
    {32, "insert into systemconfig values(7,3,'x')", "select 1 from systemconfig where id=7 and valuestr='x'",
     "delete from systemconfig where id=7"},
    {65, "insert into BatchAccount values('组一','8001','9999')", "select 1 from BatchAccount where groupname='组一'",
     "delete from BatchAccount"},
    {126, "insert into TryRiskPriceConfig values(1,'cu','cu2501',2,70000)",
     "select 1 from TryRiskPriceConfig where Instrument='cu2501'", "delete from TryRiskPriceConfig"},
};

// The starts lie around steps that change the layout or depend on a query, and go up to 134, where
// no step is left. Each file carries its own rows through the upgrade; once these are undone it
// must equal a fresh file completely.
TEST_F(UpgradeTest, OlderFilesUpgradeToTheFreshLayoutAndKeepTheirOwnRows) {
  for (int version : {2, 3, 4, 33, 34, 45, 47, 55, 56, 57, 74, 88, 92, 119, 126, 133, 134}) {
    SCOPED_TRACE(version);
    const std::string name = "v" + std::to_string(version) + ".dat";
    KelvoDB* db = FileAtVersion(version, name);
    for (const OwnRow& own : OwnRows)
      if (version >= own.fromVersion) Exec(db, own.change);

    const UpgradeRun run = UpgradeFromStoredVersion(db);
    ASSERT_EQ(run.outcome, ConfigDbUpgrader::Complete) << run.console;
    for (const OwnRow& own : OwnRows) {
      if (version < own.fromVersion) continue;
      // Exactly one row: none means that a step lost the change, two that a step added the row
      // again.
      EXPECT_EQ(Column(db, own.check).size(), 1u) << own.change;
      // Has to come before the dump below, or the user's own rows would show up as differences.
      Exec(db, own.undo);
    }
    EXPECT_EQ(Dump(db), FreshDump()) << Difference(Dump(db), FreshDump());
    Close(db);
  }
}

TEST_F(UpgradeTest, BaseSchemaFileTakesTheFreshLayoutWithoutDuplicatesAndKeepsItsServerAddress) {
  KelvoDB* db = OpenFile();
  // CreateConfigDB answers 1 for success, unlike the database calls, which answer 0.
  ASSERT_EQ(CreateConfigDB(db), 1);
  const UpgradeRun run = UpgradeFromStoredVersion(db);
  ASSERT_EQ(run.outcome, ConfigDbUpgrader::Complete) << run.console;
  // Its tables were there already: their creations fail and are reported.
  EXPECT_NE(run.console.find("Execute Sql fail [create table panes("), std::string::npos) << run.console;
  // A table that exists already makes its creation fail without stopping the run, but the inserts
  // must cope with rows that are there. The text without a dash before the bracket marks a failure
  // that the run passes over.
  EXPECT_EQ(run.console.find("Execute Sql fail [insert"), std::string::npos) << run.console;

  const DatabaseDump got = Dump(db);
  const DatabaseDump& fresh = FreshDump();
  // Equal sizes together with the lookup of each fresh table below also rule out a table too many.
  ASSERT_EQ(got.size(), fresh.size());
  for (const auto& [table, entry] : fresh) {
    SCOPED_TRACE(table);
    ASSERT_EQ(got.count(table), 1u);
    std::vector<std::string> names, freshNames;
    for (const ColumnInfo& column : got.at(table).columns) names.push_back(column.name);
    for (const ColumnInfo& column : entry.columns) freshNames.push_back(column.name);
    // Names and their order are compared, not the other properties of a column.
    EXPECT_EQ(names, freshNames);
  }
  // Every layout row is the fresh file's; the one-row tables keep the base rows.
  for (const char* table : {"lists", "listscolumns", "panes", "riskconfig", "closetime", "systemconfig", "verinfo",
                            "SOUNDTIP", "FuturesCompany", "Instrument", "orderRef", "Stockaddress"})
    EXPECT_EQ(got.at(table).rows, fresh.at(table).rows) << table << "\n" << Difference(got, fresh);
  // The base row survives because the steps leave a filled address table alone; a fresh file has
  // an empty address and port 0 here.
  EXPECT_EQ(TableRows(db, "address"), Rows{"'127.0.0.1'|4002"});
  EXPECT_EQ(TableRows(db, "cookiedata"), Rows{"'123'|1"});
  EXPECT_EQ(TableRows(db, "windowposition"), Rows{"-1.0|-1.0|-1.0|-1.0"});
}

// With an empty table, step 3 adds a row which the store at the end then sets to 134. With a row
// present it must add none, as a second one would show up as a second 134 in the result. Without
// the table the run gets to its end but cannot store the version.
TEST_F(UpgradeTest, StepThreeAddsTheVersionRowOnlyToAnEmptyVersionTable) {
  struct Case {
    const char* setup;
    Rows versions;
    const char* printed;
  } cases[] = {
      {"delete from verinfo", {"134"}, ""},
      {"update verinfo set dbversion=3", {"134"}, ""},
      // No version table: the query fails and is reported, and the store fails.
      {"drop table verinfo", {}, "Execute Sql fail [select * from verinfo]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    // The position in the array gives each case its own file name; this needs c to be a reference
    // into cases, not a copy.
    KelvoDB* db = FileAtVersion(3, std::string("v3_") + std::to_string(&c - cases) + ".dat");
    Exec(db, c.setup);
    const UpgradeRun run = Upgrade(db, 3);
    // Only the beginning of the console text is compared, since later steps print as well. An
    // empty expectation therefore matches any text.
    EXPECT_EQ(run.console.substr(0, std::strlen(c.printed)), c.printed) << run.console;
    if (c.versions.empty()) {
      EXPECT_EQ(run.outcome, ConfigDbUpgrader::VersionNotStored);
      EXPECT_FALSE(HasTable(db, "verinfo"));
    } else {
      EXPECT_EQ(run.outcome, ConfigDbUpgrader::Complete) << run.console;
      EXPECT_EQ(Column(db, "select dbversion from verinfo"), c.versions);
    }
    Close(db);
  }
}

TEST_F(UpgradeTest, StepFortyFourPutsItsColumnBehindTheHighestPositionOfTheTime) {
  KelvoDB* db = FileAtVersion(44);
  // Moves one column far to the right, so that a fixed position in the step would be noticed: the
  // highest position is now 40 and the new column has to get 41.
  Exec(db, "update listscolumns set columnindex=40 where listid=5 and columnname='动态权益'");
  EXPECT_EQ(RunSteps(db, 44, 45), "");
  // Five values, because the ExtenName column does not exist yet at this version.
  EXPECT_EQ(TableRows(db, "listscolumns where listid=5 and columnname='开仓状态'"), Rows{"5|'开仓状态'|41|72|1"});

  // Without the table the query fails: nothing is added and only the delete says so.
  KelvoDB* bare = FileAtVersion(44, "bare.dat");
  Exec(bare, "drop table listscolumns");
  // The expected text has no line end: this kind of message is printed without one, while the one
  // for a rejected alter ends its line.
  EXPECT_EQ(RunSteps(bare, 44, 45),
            "Execute Sql fail [delete from listscolumns where listid=5 and columnname='开仓状态']");
  EXPECT_FALSE(HasTable(bare, "listscolumns"));
}

// Step 126 takes the presence of list 35 as the sign that its whole group of rows is there. If the
// list is missing, it adds the list, its eight columns, pane 25 and one more column in list 5; if
// the list exists, it adds none of them.
TEST_F(UpgradeTest, StepOneTwentySixAddsListThirtyFiveOnlyWhenItIsMissing) {
  KelvoDB* without = FileAtVersion(126, "without.dat");
  RunSteps(without, 126, 127);
  EXPECT_EQ(Count(without, "listscolumns where listid=35"), 8);
  EXPECT_EQ(Count(without, "lists where listid=35"), 1);
  EXPECT_EQ(TableRows(without, "panes where paneid=25"), Rows{"25|'资金账户申报费监控面板'|0"});
  EXPECT_EQ(Count(without, "listscolumns where listid=5 and ExtenName='当前风险度值'"), 1);

  KelvoDB* with = FileAtVersion(126, "with.dat");
  // Style and column differ from what the step would write, and there is one column instead of
  // eight, so overwriting or filling up would both be seen.
  Exec(with, "insert into lists values(35,'Tahoma',-12,400,0,0,16777215,0,0,20)");
  Exec(with, "insert into listscolumns values(35,'资金账户',3,120,1,'资金账户')");
  RunSteps(with, 126, 127);
  EXPECT_EQ(TableRows(with, "lists where listid=35"), Rows{"35|'Tahoma'|-12|400|0|0|16777215|0|0|20"});
  EXPECT_EQ(TableRows(with, "listscolumns where listid=35"), Rows{"35|'资金账户'|3|120|1|'资金账户'"});
  // Pane 25 and the column of list 5 hang on the same query, so they stay away too although they
  // are missing.
  EXPECT_EQ(Count(with, "panes where paneid=25"), 0);
  EXPECT_EQ(Count(with, "listscolumns where listid=5 and ExtenName='当前风险度值'"), 0);
}

TEST_F(UpgradeTest, StepOneThirtyThreePutsItsColumnRightBehindTheCollateralColumn) {
  KelvoDB* db = FileAtVersion(133);
  const int position = Int(db, "select columnindex from listscolumns where listid=6 and ExtenName='质押'");
  // Reads the columns to the right with their positions already raised by one, which is what they
  // must be after the step. With the collateral column at 9, the new one takes 10 and a column at
  // 10 moves to 11.
  const Rows behind = Column(db, "select ExtenName||':'||(columnindex+1) from listscolumns where listid=6 and "
                                 "columnindex>" + std::to_string(position) + " order by columnindex, rowid");
  // With no column to the right, the comparison at the end would prove nothing about the shift.
  ASSERT_FALSE(behind.empty());
  RunSteps(db, 133, 134);
  EXPECT_EQ(TableRows(db, "listscolumns where listid=6 and ExtenName='可用质押'"),
            Rows{"6|'可用质押'|" + std::to_string(position + 1) + "|100|0|'可用质押'"});
  // Starting above position+1 leaves out the new column itself. The rowid settles the order of
  // columns that share a position, so both lists can be compared entry by entry.
  EXPECT_EQ(Column(db, "select ExtenName||':'||columnindex from listscolumns where listid=6 and columnindex>" +
                           std::to_string(position + 1) + " order by columnindex, rowid"),
            behind);

  KelvoDB* without = FileAtVersion(133, "without.dat");
  Exec(without, "delete from listscolumns where listid=6 and ExtenName='质押'");
  const Rows before = TableRows(without, "listscolumns where listid=6");
  // With no collateral column to stand behind, the step adds nothing, shifts nothing and reports
  // nothing.
  EXPECT_EQ(RunSteps(without, 133, 134), "");
  EXPECT_EQ(TableRows(without, "listscolumns where listid=6"), before);
}

TEST_F(UpgradeTest, AlterThatTheEngineRejectsIsReportedAndTheStepGoesOn) {
  KelvoDB* db = FileAtVersion(92);
  // A dot before the bracket marks the rejected alter, which does not end the step; the checks
  // below find the other results of step 92 in place.
  EXPECT_EQ(RunSteps(db, 92, 93), "Execute Sql fail. [alter table listscolumns modify columnname varchar(30)]\n");
  EXPECT_EQ(Count(db, "listscolumns where listid=8 and ExtenName='逐笔浮盈:动态权益'"), 1);
  EXPECT_TRUE(HasTable(db, "riskProductconfig"));
  EXPECT_EQ(Count(db, "listscolumns where listid=9 and ExtenName='详细信息'"), 1);
}

// A stopping step gives result 0 and the outcome Stopped, and takes back the steps before it as
// well. Its text carries a dash before the bracket and is the last thing printed.
TEST_F(UpgradeTest, FailedStoppingStepUndoesTheWholeRun) {
  struct Case {
    const char* name;
    int version;
    const char* arrange;
    int startVersion;  // 0: the stored version
    const char* failed;
  } cases[] = {
      // Step 47 cannot clear list 19.
      {"step47", 33,
       "create trigger keep19 before delete on listscolumns when old.listid=19 begin select raise(abort,'kept'); end",
       0, "delete from listscolumns where listid=19"},
      // A file from before the key column, started at 60: step 66 needs the key.
      {"step66", 50, nullptr, 60,
       "insert into listscolumns(listid,columnname,columnindex,width,isvisible,ExtenName) "
       "values(19,'',11,38,1,'不利波幅')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KelvoDB* db = FileAtVersion(c.version, std::string(c.name) + ".dat");
    if (c.arrange != nullptr) Exec(db, c.arrange);
    // Taken after the arrangement, so the comparison covers what the run did and not what the test
    // prepared.
    const DatabaseDump before = Dump(db);
    // Starting at 60 on a file of version 50 skips the steps between them, among them the one that
    // adds ExtenName. Step 66 names that column in its insert and so fails.
    const UpgradeRun run = c.startVersion == 0 ? UpgradeFromStoredVersion(db) : Upgrade(db, c.startVersion);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.outcome, ConfigDbUpgrader::Stopped);
    const std::string stop = std::string("Execute Sql fail -[") + c.failed + "]. \n";
    // Keeps the subtraction below from wrapping around when the console text is shorter than the
    // expected ending.
    ASSERT_GE(run.console.size(), stop.size()) << run.console;
    EXPECT_EQ(run.console.substr(run.console.size() - stop.size()), stop) << run.console;
    EXPECT_EQ(Dump(db), before) << Difference(Dump(db), before);
    Close(db);
  }
  // Started at 33, the run printed its end once, after step 33, and not again.
  KelvoDB* db = FileAtVersion(33, "again.dat");
  Exec(db, cases[0].arrange);
  const UpgradeRun run = UpgradeFromStoredVersion(db);
  // The first line comes from reading the stored version and is completed by the end text of step
  // 33. Step 47 then stops the run, so the second end text is missing.
  EXPECT_EQ(run.console,
            "请不要关闭!\ndbversion: 33 Execute Finished!\n"
            "Execute Sql fail -[delete from listscolumns where listid=19]. \n");
}

TEST_F(UpgradeTest, SecondRunWithoutArgumentChangesNothing) {
  KelvoDB* db = OpenFile();
  ASSERT_EQ(UpgradeFromStoredVersion(db).outcome, ConfigDbUpgrader::Complete);
  const UpgradeRun again = UpgradeFromStoredVersion(db);
  EXPECT_EQ(again.outcome, ConfigDbUpgrader::Complete);
  // No rejected alter appears either, as step 92 is not run again.
  EXPECT_EQ(again.console, "请不要关闭!\ndbversion: 134 Execute Finished!\n");
  EXPECT_EQ(Dump(db), FreshDump());
}

// The identities of the rows that a rerun must not add twice.
Rows Identities(KelvoDB* db, const char* sql) {
  KelvoRecordSet* rows = nullptr;
  Rows values;
  if (db->Query(sql, &rows) != 0) return {"query failed"};
  // Only the first column is read, so a query has to join an identity of several parts into one
  // text, such as "5/当前风险度值".
  for (; !rows->IsEOF(); rows->Next()) values.push_back(rows->GetText(0));
  rows->Release();
  return values;
}

TEST_F(UpgradeTest, RerunFromAnOlderVersionAddsNoRowWhoseIdentityExists) {
  // The query on listscolumns has to stay first, because the exception below is taken out of
  // before[0]. Tables without a key of their own are watched by their row count.
  const char* identityQueries[] = {
      "select listid||'/'||ExtenName from listscolumns order by 1",
      "select listid from lists order by 1",
      "select paneid||'/'||name from panes order by 1",
      "select exchangeID from closetime order by 1",
      "select riskID from riskconfig order by 1",
      "select id from systemconfig order by 1",
      "select count(*) from address",
      "select count(*) from cookiedata",
      "select count(*) from windowposition",
      "select count(*) from verinfo",
      "select count(*) from Stockaddress",
      "select count(*) from Instrument where ProductName='time'",
      "select count(*) from SOUNDTIP",
      "select count(*) from FuturesCompany",
  };
  for (int start : {1, 2, 3, 30, 44, 47, 54, 55, 85, 88, 100, 116, 126, 133}) {
    SCOPED_TRACE(start);
    KelvoDB* db = OpenFile("rerun" + std::to_string(start) + ".dat");
    // Brings an empty file to the final version, so that each start below meets rows which its
    // steps have added once already.
    ASSERT_EQ(Upgrade(db, 1).outcome, ConfigDbUpgrader::Complete);
    // The user's style, widths and visibility in a list no later step clears.
    Exec(db, "update lists set faceName='Tahoma', fontsize=-12 where listid=5");
    Exec(db, "update listscolumns set width=222 where listid=7 and ExtenName='当前撤单次数'");
    Exec(db, "update panes set isvisible=1 where paneid=19");
    std::vector<Rows> before;
    for (const char* sql : identityQueries) before.push_back(Identities(db, sql));

    // A rerun from before step 53 clears list 5, and step 126, which finds list
    // 35, does not add 当前风险度值 to it again.
    if (start <= 53) std::erase(before[0], "5/当前风险度值");

    // The explicit start overrides the stored 134; otherwise no step would run and the comparison
    // would say nothing.
    const UpgradeRun run = Upgrade(db, start);
    ASSERT_EQ(run.outcome, ConfigDbUpgrader::Complete) << run.console;
    for (size_t i = 0; i < std::size(identityQueries); ++i)
      EXPECT_EQ(Identities(db, identityQueries[i]), before[i]) << identityQueries[i];
    // Face name and size are joined without a separator, so 'Tahoma' and -12 read as "Tahoma-12".
    EXPECT_EQ(Column(db, "select faceName||fontsize from lists where listid=5"), Rows{"Tahoma-12"});
    EXPECT_EQ(Int(db, "select width from listscolumns where listid=7 and ExtenName='当前撤单次数'"), 222);
    EXPECT_EQ(Int(db, "select isvisible from panes where paneid=19"), 1);
    // Keys of the rows whose caption is "-" or empty stay as they were.
    EXPECT_EQ(Count(db, "listscolumns where ExtenName='-' or ExtenName='' or ExtenName is null"), 0);
    Close(db);
  }
}

}  // namespace
