// The CTP feed's variant library: looked for in the installation folder only,
// and a broken one ends the program.
#include <dlfcn.h>

#include <filesystem>

#include "ConfigObject.h"
#include "CtpMdFeed.h"
#include "Md.h"
#include "MdTestSupport.h"
#include "MdVariantLibrary.h"
#include "OsFiles.h"
#include "ScriptedQuoteFront.h"

namespace mdtest {
namespace {

class MdVariantTest : public MdFolderTest {
 protected:
  void SetUp() override {
    MdFolderTest::SetUp();
    ASSERT_TRUE(m_front.Start());
    MakeFolder("install");
    OsLayer::SetProgramFolder(At("install").c_str());
    m_group.servers.push_back({"tcp", "127.0.0.1", m_front.Port()});
  }
  void TearDown() override {
    m_front.Stop();
    MdFolderTest::TearDown();
  }
  void Place(const char* built, const std::string& folder) {
    std::filesystem::copy_file(built, At(folder) + "/" + MdVariantLibraryName,
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Starts a CTP feed over the group and waits for its connection.
  void RunFeed() {
    Md md(m_log.get(), nullptr);
    CtpMdFeed feed(m_log.get(), &md, nullptr);
    const int before = m_front.AcceptedTotal();
    feed.Init(m_group);
    ASSERT_TRUE(m_front.WaitForAccepted(before + 1, 10000));
    feed.Release();
  }
  // The variant's count of interfaces made, when that copy is loaded; -1 when it is not.
  int CreatedBy(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return -1;
    const int* created = static_cast<const int*>(dlsym(handle, "g_testVariantCreated"));
    const int count = created != nullptr ? *created : -1;
    dlclose(handle);
    return count;
  }

  quotepeer::ScriptedQuoteFront m_front;
  MdServerGroupCopy m_group;
};

using MdVariantDeathTest = MdVariantTest;

TEST_F(MdVariantDeathTest, ABrokenVariantEndsTheProgramWithTheLoadersError) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // The child is forked from this process: no other thread of the test may be
  // holding a lock at that moment, and a broken variant ends the child before
  // it would connect, so the front goes first.
  m_front.Stop();
  Write("install/libKVThostMDClientApi.so", "not a library");
  EXPECT_EXIT(RunFeed(), testing::ExitedWithCode(255), "");
  EXPECT_EQ(LogCount("<Error>Market CTP load KVThostMDClientApi fail.["), 1);

  Place(TEST_MD_VARIANT_WITHOUT_EXPORT, "install");
  EXPECT_EXIT(RunFeed(), testing::ExitedWithCode(255), "");
  EXPECT_EQ(LogCount("<Error>Market CTP KVThostMDClientApi has no CreateFtdcMdApi.["), 1);
}

TEST_F(MdVariantTest, OnlyAVariantInTheInstallationFolderIsUsed) {
  Place(TEST_MD_VARIANT, ".");
  RunFeed();
  EXPECT_EQ(CreatedBy(At(std::string(".") + "/" + MdVariantLibraryName)), -1);

  Place(TEST_MD_VARIANT, "install");
  RunFeed();
  EXPECT_EQ(CreatedBy(At(std::string("install/") + MdVariantLibraryName)), 1);
  EXPECT_EQ(m_front.AcceptedTotal(), 2);
}

}  // namespace
}  // namespace mdtest
