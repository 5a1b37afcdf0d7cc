/*
 * Puts a modeless, fixed-size Qt window over a dialog model that holds the state: visibility, tick
 * and strip height. User input goes to the model, and the change handler given to the model runs
 * Refresh, which copies the state back to the widgets. MakeDialog returns a model that owns its
 * window, so the caller keeps one object.
 */
#include "CNearDeliveryPosDlgWidget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "GbkText.h"
#include "QtConvert.h"
#include "ReportGridWidget.h"

namespace {

// The dialog model with its window, made at once.
class WindowedNearDeliveryPosDlg : public CNearDeliveryPosDlg {
 public:
  // Create comes first because the window's constructor reads the model's grid, header font and
  // state at once.
  explicit WindowedNearDeliveryPosDlg(const Services& services) : CNearDeliveryPosDlg(services) {
    Create();
    m_pWindow = std::make_unique<CNearDeliveryPosDlgWidget>(*this);
  }
  // The window's destructor calls back into the model, so the window must go before the base part
  // does.
  ~WindowedNearDeliveryPosDlg() override { m_pWindow.reset(); }

 private:
  std::unique_ptr<CNearDeliveryPosDlgWidget> m_pWindow;
};

}  // namespace

std::unique_ptr<CNearDeliveryPosDlg> CNearDeliveryPosDlgWidget::MakeDialog(const CNearDeliveryPosDlg::Services& services) {
  return std::make_unique<WindowedNearDeliveryPosDlg>(services);
}

CNearDeliveryPosDlgWidget::CNearDeliveryPosDlgWidget(CNearDeliveryPosDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setModal(false);
  setWindowTitle(FromGbk(CNearDeliveryPosDlg::kTitle));
  // 469 x 233 dialog units of 宋体 10; a dialog frame, not resizable.
  setFixedSize(704, 379);
  const int32_t back = CNearDeliveryPosDlg::kBackColor;
  QPalette palette = this->palette();
  // Red is in the low byte: 0xC08040 gives red 0x40, green 0x80 and blue 0xC0.
  palette.setColor(QPalette::Window, QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF));
  setPalette(palette);
  setAutoFillBackground(true);
  m_pGrid = new ReportGridWidget(&m_model.GetGrid(), this);
  m_pCheck = new QCheckBox(FromGbk(CNearDeliveryPosDlg::kCheckText), this);
  m_pCheck->setObjectName(QString::number(CNearDeliveryPosDlg::kCheckBox));
  m_pCheck->setFont(ToQFont(m_model.GetHeaderFont()));
  // The model toggles the box.
  connect(m_pCheck, &QCheckBox::clicked, this, [this] { m_model.OnCheckBoxClicked(); });
  m_model.SetChangeHandler([this] { Refresh(); });
  Refresh();
}

// The handler captures this, so it is removed before the model could call into a destroyed widget.
CNearDeliveryPosDlgWidget::~CNearDeliveryPosDlgWidget() { m_model.SetChangeHandler(nullptr); }

void CNearDeliveryPosDlgWidget::Refresh() {
  // setChecked does not emit clicked, so copying the model's tick here cannot loop back into
  // OnCheckBoxClicked.
  m_pCheck->setChecked(m_model.IsCheckBoxTicked());
  Layout();
  // Only a change from hidden to shown centres the window, so one the user has moved stays put on
  // later refreshes. With 1920 x 1040 available from (0, 0), the 704 x 379 window goes to (608,
  // 330).
  if (m_model.IsVisible() && !isVisible()) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = geometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
    show();
  } else if (!m_model.IsVisible() && isVisible()) {
    hide();
  }
}

void CNearDeliveryPosDlgWidget::Layout() {
  // With a height of 379 and a strip of 30, the grid gets 349 and the box starts at 354.
  const int strip = m_model.GetStripHeight();
  m_pGrid->setGeometry(0, 0, width(), height() - strip);
  m_pCheck->setGeometry(10, height() - strip + 5, 100, 20);
  m_pCheck->setVisible(m_model.IsCheckBoxVisible());
}

// QDialog::reject is not called, so hiding is left to Refresh, following the model's state.
void CNearDeliveryPosDlgWidget::reject() { m_model.OnCancel(); }

void CNearDeliveryPosDlgWidget::closeEvent(QCloseEvent* event) {
  event->ignore();
  m_model.OnCancel();
}

void CNearDeliveryPosDlgWidget::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Layout();
}
