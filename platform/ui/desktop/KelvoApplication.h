#pragma once
// The program's application object: Qt's, with the number locale put back to
// "C" right after Qt set the user's locale (numbers never pass through the
// process locale), and the window-message pump in its event loop.
#include <QApplication>
#include <memory>

class QtWndMessagePump;

class KelvoApplication : public QApplication {
 public:
  KelvoApplication(int& argc, char** argv);
  ~KelvoApplication() override;

 private:
  std::unique_ptr<QtWndMessagePump> m_pPump;
};
