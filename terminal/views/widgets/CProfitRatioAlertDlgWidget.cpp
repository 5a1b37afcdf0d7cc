/*
 * Keeps a modeless alert window in step with its dialog model. Clicks, keys and the close box call
 * into the model, and the model's change handler runs Refresh, which copies title, tick and
 * visibility back to the window. MakeDialog returns a model that owns its window.
 */
#include "CProfitRatioAlertDlgWidget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include "CProfitRatioAlertDlg.h"
#include "GbkText.h"
#include "ReportGridWidget.h"

namespace {

// The dialog model with its window, made once the owner creates the dialog.
class WindowedProfitRatioAlertDlg : public CProfitRatioAlertDlg {
 public:
  using CProfitRatioAlertDlg::CProfitRatioAlertDlg;
  // The window's destructor still calls SetChangeHandler on this model, so the window must go
  // while the base part is alive.
  ~WindowedProfitRatioAlertDlg() override { m_pWindow.reset(); }
  void Create(int templateId, WndHandle parent) override {
    // The base Create runs first, so the new window's first Refresh reads the state it leaves. A
    // second Create keeps the existing window.
    CProfitRatioAlertDlg::Create(templateId, parent);
    if (!m_pWindow) m_pWindow = std::make_unique<CProfitRatioAlertDlgWidget>(*this);
  }

 private:
  std::unique_ptr<CProfitRatioAlertDlgWidget> m_pWindow;
};

}  // namespace

std::unique_ptr<CProfitRatioAlertDlg> CProfitRatioAlertDlgWidget::MakeDialog(SystemConfigManager* settings) {
  return std::make_unique<WindowedProfitRatioAlertDlg>(settings);
}

CProfitRatioAlertDlgWidget::CProfitRatioAlertDlgWidget(CProfitRatioAlertDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setModal(false);
  // 358 x 119 dialog units of 宋体 8.
  resize(537, 193);
  m_pGrid = new ReportGridWidget(&m_model.GetGrid(), this);
  m_pShowBox = new QCheckBox(FromGbk(CProfitRatioAlertDlg::kShowBoxText), this);
  m_pShowBox->setObjectName(QString::number(CProfitRatioAlertDlg::kShowBox));
  m_pOk = new QPushButton(FromGbk(CProfitRatioAlertDlg::kOkCaption), this);
  m_pOk->setObjectName(QString::number(CProfitRatioAlertDlg::kOkButton));
  m_pOk->setDefault(true);
  connect(m_pOk, &QPushButton::clicked, this, [this] { m_model.OnOK(); });
  // Unlike toggled, clicked is not emitted by setChecked, so the tick set in Refresh does not
  // return to the model as a user's choice.
  connect(m_pShowBox, &QCheckBox::clicked, this, [this](bool ticked) { m_model.OnShowBoxClicked(ticked); });
  m_model.SetChangeHandler([this] { Refresh(); });
  Refresh();
}

// The handler captures this widget, and the model outlives it.
CProfitRatioAlertDlgWidget::~CProfitRatioAlertDlgWidget() { m_model.SetChangeHandler(nullptr); }

void CProfitRatioAlertDlgWidget::Refresh() {
  setWindowTitle(FromGbk(m_model.GetTitle()));
  m_pShowBox->setChecked(m_model.IsShowBoxTicked());
  // Centring is done once, so later refreshes leave the window where the user moved it.
  if (m_model.IsCentred() && !m_bCentred) {
    m_bCentred = true;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = geometry();
      // With an available area of 1920 x 1040 at 0, 0, a 537 x 193 window gets its corner at 691,
      // 423.
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  if (m_model.IsVisible() != isVisible()) setVisible(m_model.IsVisible());
}

void CProfitRatioAlertDlgWidget::reject() { m_model.OnOK(); }

void CProfitRatioAlertDlgWidget::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps Qt from closing the window itself; hiding is left to the model and
  // Refresh.
  event->ignore();
  m_model.OnOK();
}

void CProfitRatioAlertDlgWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    m_model.OnOK();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CProfitRatioAlertDlgWidget::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int strip = CProfitRatioAlertDlg::kButtonStrip;
  m_pGrid->setGeometry(0, 0, width(), height() - strip);
  m_pShowBox->setGeometry(8, height() - strip + 4, 110, 18);
  // At a width of 537 the button spans 452 to 527, which leaves 10 pixels at the right edge.
  m_pOk->setGeometry(width() - 85, height() - strip + 2, 75, 21);
}
