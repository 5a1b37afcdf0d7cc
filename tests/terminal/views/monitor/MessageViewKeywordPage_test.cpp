// The keyword page's 应用 over the real exception-message view: the view
// reads the new keywords and queries the server's messages again.
#include "CMsgFilterSetDlg.h"
#include "MessageViewTestSupport.h"
#include "SettingsTestSupport.h"

namespace messagetest {
namespace {

class ViewSettingsHost : public RecordingSettingsHost {
 public:
  using RecordingSettingsHost::RecordingSettingsHost;
  MessageViewSettings* GetMessageView() override { return view; }
  MessageViewSettings* view = nullptr;
};

TEST_F(MessageViewTest, KeywordPageApplyReloadsTheViewAndQueries) {
  MakeView();
  Push(Notice("8001", 'B', "10:00:00|M"));
  ViewSettingsHost host(m_db.get(), m_log.get());
  host.view = m_view.get();
  CMsgFilterSetDlg page(host);
  page.LoadKeywords();
  ASSERT_TRUE(page.AddKeyword("外部"));
  const int before = m_view->GetQueryRequestId();
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(m_view->GetKeywords(), (std::vector<std::string>{"外部"}));
  EXPECT_GT(m_view->GetQueryRequestId(), before);
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(LogCount("<App> CMessageView::ResetMsg"), 1);
  Answer(Notice("8001", 'A', "10:00:00|A|IF2501|0|3|5|3600"), m_view->GetQueryRequestId());
  EXPECT_EQ(Rows(), 0);
  WndSystem::Queue().Pump();
}

}  // namespace
}  // namespace messagetest
