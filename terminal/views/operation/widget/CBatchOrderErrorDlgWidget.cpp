/*
 * Gives a dialog model its Qt window: the model holds the grid and decides, the widget lays out
 * the controls and forwards the user's actions. Clicks go to the model, and the window hides when
 * the model's visibility handler reports false. The model is borrowed and must outlive the widget,
 * whose destructor still calls it.
 */
#include "CBatchOrderErrorDlgWidget.h"

#include <QLabel>
#include <QScreen>

#include "CBatchOrderErrorDlg.h"
#include "CGradientButton.h"
#include "GbkText.h"
#include "ReportGridWidget.h"

CBatchOrderErrorDlgWidget::CBatchOrderErrorDlgWidget(CBatchOrderErrorDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  // Comes before the grid widget is attached to the model's grid.
  m_model.OnInitDialog();
  setWindowTitle(FromGbk(CBatchOrderErrorDlg::kTitle));
  setModal(false);
  // 215 x 127 dialog units of 宋体 10.
  resize(322, 207);
  m_pGrid = new ReportGridWidget(&m_model.GetGrid(), this);
  m_pQuestion = new QLabel(FromGbk(CBatchOrderErrorDlg::kQuestionText), this);
  m_pContinue = CGradientButton::MakeDialogButton(this, CBatchOrderErrorDlg::kContinueButton,
                                                  CBatchOrderErrorDlg::kContinueText);
  m_pQuit = CGradientButton::MakeDialogButton(this, CBatchOrderErrorDlg::kQuitButton, CBatchOrderErrorDlg::kQuitText);
  connect(m_pContinue, &QPushButton::clicked, this, [this] { m_model.OnContinue(); });
  connect(m_pQuit, &QPushButton::clicked, this, [this] { m_model.OnQuit(); });
  m_model.SetVisibilityHandler([this](bool shown) {
    if (!shown) hide();
  });
}

// The handler captures this; left in place, the model could call into a destroyed widget.
CBatchOrderErrorDlgWidget::~CBatchOrderErrorDlgWidget() { m_model.SetVisibilityHandler(nullptr); }

// Centres on the anchor's window, else on the screen, else on its own size. On a 1000 x 800 area
// at the origin, a 322 x 207 window goes to (338, 296).
void CBatchOrderErrorDlgWidget::ShowCentredOn(QWidget* anchor) {
  QWidget* owner = anchor != nullptr ? anchor->window() : nullptr;
  const QRect area = owner != nullptr ? owner->frameGeometry()
                     : screen() != nullptr ? screen()->availableGeometry()
                                           : QRect(0, 0, width(), height());
  move(area.center() - QPoint(width() / 2, height() / 2));
  show();
  raise();
}

// Qt holds back the resize event of a hidden widget until it is shown, so the constructor's resize
// does not get here before the children exist.
void CBatchOrderErrorDlgWidget::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int strip = CBatchOrderErrorDlg::kButtonStrip;
  m_pGrid->setGeometry(0, 0, width(), height() - strip);
  const int top = height() - strip + 2;
  m_pQuestion->setGeometry(2, top, 170, 20);
  m_pContinue->setGeometry(174, top, 50, 20);
  m_pQuit->setGeometry(249, top, 50, 20);
}

// Esc and the close box end here. QDialog::reject is not called, so the model decides whether the
// window hides.
void CBatchOrderErrorDlgWidget::reject() { m_model.OnCancel(); }
