/*
 * QApplication is built first, then the number locale is reset, then the pump is made.
 */
#include "KelvoApplication.h"

#include <clocale>

#include "QtWndMessagePump.h"

KelvoApplication::KelvoApplication(int& argc, char** argv) : QApplication(argc, argv) {
  std::setlocale(LC_NUMERIC, "C");
  m_pPump = std::make_unique<QtWndMessagePump>();
}

// Defined here, where QtWndMessagePump is complete and unique_ptr can delete it.
KelvoApplication::~KelvoApplication() = default;
