/*
 * Shows GBK text in modal Qt message boxes and turns the button pressed into the prompt's result
 * codes; each call blocks until its box is closed.
 */
#include "QtPrompt.h"

#include <QMessageBox>

#include "GbkText.h"

int QtPrompt::Question(const char* text, const char* caption) {
  // Anything but Yes counts as kNo, closing the box with Escape included.
  return QMessageBox::question(m_pParent, FromGbk(caption), FromGbk(text), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes
             ? kYes
             : kNo;
}

int QtPrompt::Information(const char* text, const char* caption) {
  QMessageBox::information(m_pParent, FromGbk(caption), FromGbk(text));
  return kOk;
}

int QtPrompt::Warning(const char* text, const char* caption) {
  QMessageBox::warning(m_pParent, FromGbk(caption), FromGbk(text));
  return kOk;
}

int QtPrompt::OkCancel(const char* text, const char* caption) {
  // Ok is the default here, so Enter confirms, unlike in Question.
  return QMessageBox::warning(m_pParent, FromGbk(caption), FromGbk(text), QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Ok) == QMessageBox::Ok
             ? kOk
             : kCancel;
}

int QtPrompt::Error(const char* text, const char* caption) {
  QMessageBox::critical(m_pParent, FromGbk(caption), FromGbk(text));
  return kOk;
}
