/*
 * Builds the two-grid account picker and turns its clicks into calls on the model. The select-all,
 * clear, search and grid handlers follow one path: call the model, then Refresh, which copies the
 * check state and count back to the widgets and repaints. The numeric control ids double as object
 * names, by which Button finds its widgets.
 */
#include "CAccountSelectDlgWidget.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "CExEdit.h"
#include "CKelvoButton.h"
#include "CKelvoReportColumn.h"
#include "GbkText.h"
#include "PickerIcons.h"
#include "ReportGridModel.h"
#include "ReportGridWidget.h"
#include "ReportNotify.h"

namespace {

constexpr int kClose = 1073;
constexpr int kOk = 1162;
constexpr int kCancel = 1226;
constexpr int kSelectAll = 1081;
constexpr int kClear = 1227;
constexpr int kSearch = 1229;

ReportGridWidget* MakeGrid(CKelvoReportControl& control, QWidget* parent, const QRect& place) {
  auto* grid = new ReportGridWidget(&control, parent);
  grid->GetTreeView()->header()->hide();
  grid->GetModel()->SetDrawnIcons(DrawnPickerIcons());
  grid->setGeometry(place);
  return grid;
}

// Gives -1 when the notification carries no column, so the model's click handlers still get a
// defined value.
int ColumnIndex(const ReportNotify& notify) {
  return notify.pColumn != nullptr ? notify.pColumn->GetItemIndex() : -1;
}

}  // namespace

CAccountSelectDlgWidget::CAccountSelectDlgWidget(CAccountSelectDlg& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_model(model) {
  setFixedSize(570, 480);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  m_pSearch = new CExEdit(this);
  m_pSearch->setObjectName(QString::number(CAccountSelectDlg::kSearchEdit));
  m_pSearch->setGeometry(25, 60, 215, 24);
  m_pSearch->SetTextColor(CAccountSelectDlg::kPlaceholderColor);
  m_pSearch->installEventFilter(this);
  // Enter in the search field goes to the same slot as the OK button, not to Search.
  connect(m_pSearch, &QLineEdit::returnPressed, this, &CAccountSelectDlgWidget::accept);

  AddButton(kClose, "×", QRect(535, 12, 22, 22));
  AddButton(kOk, "确定", QRect(360, 435, 88, 28));
  AddButton(kCancel, "取消", QRect(457, 435, 88, 28));
  AddButton(kSelectAll, "", QRect(25, 95, 18, 18));
  AddButton(kClear, "清空", QRect(480, 92, 60, 22));
  AddButton(kSearch, "查", QRect(244, 60, 26, 24));  // stands for the magnifier
  // Close and cancel share QDialog's own reject, and this class makes no model call for them.
  connect(Button(kClose), &QAbstractButton::clicked, this, &QDialog::reject);
  connect(Button(kCancel), &QAbstractButton::clicked, this, &QDialog::reject);
  connect(Button(kOk), &QAbstractButton::clicked, this, &CAccountSelectDlgWidget::accept);
  connect(Button(kSelectAll), &QAbstractButton::clicked, this, [this] {
    m_model.OnSelectAllButton();
    Refresh();
  });
  connect(Button(kClear), &QAbstractButton::clicked, this, [this] {
    m_model.ClearChosen();
    Refresh();
  });
  connect(Button(kSearch), &QAbstractButton::clicked, this, [this] {
    // The edit's colour flag travels with the text, because the placeholder is real text in the
    // field and the words alone do not tell it from a typed query.
    m_model.Search(ToGbk(m_pSearch->text()), m_pSearch->IsUseColor());
    Refresh();
  });

  m_pAvailable = MakeGrid(m_model.GetAvailableGrid(), this, QRect(25, 120, 245, 300));
  m_pChosen = MakeGrid(m_model.GetChosenGrid(), this, QRect(300, 120, 245, 300));
  m_model.GetAvailableGrid().SetNotifyHandler([this](const ReportNotify& notify) {
    if (notify.code != NM_CLICK) return;
    m_model.OnAvailableClick(notify.pRow, ColumnIndex(notify));
    Refresh();
  });
  m_model.GetChosenGrid().SetNotifyHandler([this](const ReportNotify& notify) {
    if (notify.code != NM_CLICK) return;
    m_model.OnChosenClick(notify.pRow, ColumnIndex(notify));
    Refresh();
  });

  m_pCount = new QLabel(this);
  m_pCount->setObjectName(QString::number(CAccountSelectDlg::kCountLabel));
  m_pCount->setGeometry(383, 97, 60, 15);

  // Runs once both grids have their widgets and handlers, and ahead of the Refresh below, so the
  // first display shows the state after the model's initialisation.
  m_model.OnInitDialog();
  m_pSearch->setText(FromGbk(CAccountSelectDlg::kPlaceholder));
  Refresh();
}

CKelvoButton* CAccountSelectDlgWidget::AddButton(int id, const char* text, const QRect& place) {
  auto* button = new CKelvoButton(this);
  button->setObjectName(QString::number(id));
  button->setText(FromGbk(text));
  button->setGeometry(place);
  return button;
}

CKelvoButton* CAccountSelectDlgWidget::Button(int id) const {
  // Looks among direct children only and gives null for an id that has no button yet, so AddButton
  // must run before a connect or Refresh uses that id.
  return findChild<CKelvoButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CAccountSelectDlgWidget::Refresh() {
  CKelvoButton* selectAll = Button(kSelectAll);
  selectAll->SetChecked(m_model.IsSelectAllChecked());
  selectAll->setText(FromGbk(m_model.IsSelectAllChecked() ? "√" : "□"));
  m_pCount->setText(FromGbk(m_model.GetCountText()));
  update();
}

// If the model's OnOK returns false, the dialog stays open with its contents unchanged by this
// method.
void CAccountSelectDlgWidget::accept() {
  if (m_model.OnOK()) QDialog::accept();
}

bool CAccountSelectDlgWidget::eventFilter(QObject* watched, QEvent* event) {
  // The first click into the field ends its placeholder; tabbing in does not.
  if (watched == m_pSearch && event->type() == QEvent::MouseButtonPress && m_pSearch->IsUseColor() &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    m_pSearch->clear();
    m_pSearch->SetTextColor(0);
    // Dropping the flag makes this branch run once: later clicks fail the IsUseColor test, so
    // typed text is not wiped.
    m_pSearch->SetUseColor(false);
  }
  return QDialog::eventFilter(watched, event);
}

void CAccountSelectDlgWidget::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  // The white fill must come first, since the strip and the captions are painted on top of it.
  painter.fillRect(rect(), Qt::white);
  QFont title = font();
  title.setPixelSize(18);
  title.setBold(true);
  painter.setFont(title);
  painter.drawText(QRect(20, 10, 300, 30), Qt::AlignLeft | Qt::AlignVCenter, FromGbk(m_model.GetTitle()));
  painter.fillRect(QRect(0, 45, width(), 6), QColor(230, 230, 230));
  painter.setFont(font());
  painter.drawText(QRect(45, 95, 60, 18), Qt::AlignLeft | Qt::AlignVCenter, FromGbk("全选"));
  painter.drawText(QRect(195, 95, 80, 18), Qt::AlignLeft | Qt::AlignVCenter, FromGbk("账户名称"));
  painter.drawText(QRect(300, 92, 80, 18), Qt::AlignLeft | Qt::AlignVCenter, FromGbk("已选择账户"));
}

void CAccountSelectDlgWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && event->position().y() < CAccountSelectDlg::kCaptionHeight) {
    m_bDragging = true;
    // Keeps the pointer's distance from the frame's corner so the window does not jump when
    // dragged. With the frame at (100, 100) and a press at (130, 120) the offset is (30, 20), and
    // a pointer at (180, 150) then moves the window to (150, 130).
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
  }
  QDialog::mousePressEvent(event);
}

void CAccountSelectDlgWidget::mouseMoveEvent(QMouseEvent* event) {
  if (m_bDragging) move(event->globalPosition().toPoint() - m_dragOffset);
  QDialog::mouseMoveEvent(event);
}

void CAccountSelectDlgWidget::mouseReleaseEvent(QMouseEvent* event) {
  m_bDragging = false;
  QDialog::mouseReleaseEvent(event);
}
