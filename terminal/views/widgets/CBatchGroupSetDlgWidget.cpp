/*
 * Joins the batch-group model to its grids, buttons, search edit and drop-down window. Input
 * reaches the model by several routes: grid notifications, button clicks dispatched by control id,
 * edits of the search text, and an application-wide event filter that offers keys and left presses
 * to the model before the target widget gets them. The model answers through its change handler,
 * which runs SyncEdit to bring the edit in line with its search text.
 */
#include "CBatchGroupSetDlgWidget.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "CAccountSearchDropDlgWidget.h"
#include "CBatchGroupSetDlg.h"
#include "CGradientButton.h"
#include "CNameInputDlgWidget.h"
#include "GbkText.h"
#include "ReportGridWidget.h"
#include "ReportNotify.h"

namespace {

// The key codes the model's rules name; 0 for the keys they do not test.
int KeyCode(int qtKey) {
  // Both Enter keys share one code, and so do Tab and Shift+Tab, so the model cannot tell the two
  // keys of a pair apart.
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return CBatchGroupSetDlg::kKeyEnter;
    case Qt::Key_Up:
      return CBatchGroupSetDlg::kKeyUp;
    case Qt::Key_Down:
      return CBatchGroupSetDlg::kKeyDown;
    case Qt::Key_Escape:
      return CBatchGroupSetDlg::kKeyEscape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return CBatchGroupSetDlg::kKeyTab;
    default:
      return 0;
  }
}

// isAncestorOf does not cross window boundaries, so the drop-down, a window of its own, does not
// count as within the dialog although the dialog is its parent.
bool IsWithin(const QWidget* widget, const QWidget* container) {
  return widget == container || container->isAncestorOf(widget);
}

}  // namespace

CBatchGroupSetDlgWidget::CBatchGroupSetDlgWidget(CBatchGroupSetDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setWindowTitle(FromGbk(CBatchGroupSetDlg::kTitle));
  // 337 x 210 dialog units of 宋体 10.
  resize(506, 341);
  QPalette palette = this->palette();
  const int32_t back = CBatchGroupSetDlg::kBackColor;
  // The model's colour keeps red in the low byte, then green, then blue: 0x00F0E8E0 would give red
  // 0xE0, green 0xE8 and blue 0xF0.
  palette.setColor(QPalette::Window, QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF));
  setPalette(palette);
  setAutoFillBackground(true);

  m_model.SetNameInputRunner([this](CNameInputDlg& input) { return CNameInputDlgWidget::Run(input, this); });
  m_model.SetChangeHandler([this] { SyncEdit(); });
  m_model.OnInitDialog();

  CKelvoReportControl* grids[3] = {&m_model.GetGroupsGrid(), &m_model.GetMembersGrid(), &m_model.GetAccountsGrid()};
  for (int i = 0; i < 3; ++i) {
    m_pGrids[i] = new ReportGridWidget(grids[i], this);
    // The name is the id that Grid takes, one more than the array index.
    m_pGrids[i]->setObjectName(QString::number(i + 1));
    // The marks are the items' colours; the view selects nothing.
    m_pGrids[i]->GetTreeView()->setSelectionMode(QAbstractItemView::NoSelection);
    grids[i]->SetNotifyHandler([this](const ReportNotify& notify) { m_model.OnGridNotify(notify); });
  }
  for (int i = 0; i < 7; ++i) {
    const int id = CBatchGroupSetDlg::kButtonIds[i];
    m_pButtons[i] = CGradientButton::MakeDialogButton(this, id, CBatchGroupSetDlg::kButtonCaptions[i]);
    // The id is captured by value, so each button carries its own into OnButton after the loop has
    // ended.
    connect(m_pButtons[i], &QPushButton::clicked, this, [this, id] { OnButton(id); });
  }
  m_pEdit = new QLineEdit(this);
  m_pEdit->setObjectName(QString::number(CBatchGroupSetDlg::kSearchEdit));
  connect(m_pEdit, &QLineEdit::textChanged, this, &CBatchGroupSetDlgWidget::OnEditChanged);

  auto label = [this](const char* text) { return new QLabel(FromGbk(text), this); };
  auto* layout = new QGridLayout(this);
  layout->addWidget(label(CBatchGroupSetDlg::kGroupsLabel), 0, 0);
  layout->addWidget(label(CBatchGroupSetDlg::kMembersLabel), 0, 1);
  layout->addWidget(label(CBatchGroupSetDlg::kAccountsLabel), 0, 3);
  layout->addWidget(m_pGrids[0], 1, 0);
  layout->addWidget(m_pGrids[1], 1, 1);
  auto* moveButtons = new QVBoxLayout;
  moveButtons->addStretch(1);
  moveButtons->addWidget(Button(CBatchGroupSetDlg::kMoveInButton));
  moveButtons->addWidget(Button(CBatchGroupSetDlg::kMoveOutButton));
  moveButtons->addStretch(1);
  layout->addLayout(moveButtons, 1, 2);
  layout->addWidget(m_pGrids[2], 1, 3);
  auto* groupButtons = new QHBoxLayout;
  groupButtons->addWidget(label(CBatchGroupSetDlg::kRenameHint));
  groupButtons->addWidget(Button(CBatchGroupSetDlg::kAddGroupButton));
  groupButtons->addWidget(Button(CBatchGroupSetDlg::kDeleteGroupButton));
  layout->addLayout(groupButtons, 2, 0);
  auto* search = new QHBoxLayout;
  search->addWidget(label(CBatchGroupSetDlg::kSearchLabel));
  search->addWidget(m_pEdit, 1);
  search->addWidget(Button(CBatchGroupSetDlg::kSearchAddButton));
  // Row 2 from column 1 across three columns, so the search runs below the members, the move
  // buttons and the accounts.
  layout->addLayout(search, 2, 1, 1, 3);
  auto* closeButtons = new QHBoxLayout;
  closeButtons->addStretch(1);
  closeButtons->addWidget(Button(CBatchGroupSetDlg::kConfirmButton));
  closeButtons->addWidget(Button(CBatchGroupSetDlg::kCancelButton));
  layout->addLayout(closeButtons, 3, 0, 1, 4);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
  layout->setColumnStretch(3, 1);

  // Owned by the unique_ptr although the dialog is also its Qt parent. The destructor resets it
  // before the base class deletes the remaining children, so it is destroyed once.
  m_pDropDown = std::make_unique<CAccountSearchDropDlgWidget>(*m_model.GetDropDown(), this);
  // A filter on the application, not on one widget, also sees presses in the drop-down's separate
  // window.
  qApp->installEventFilter(this);
}

CBatchGroupSetDlgWidget::~CBatchGroupSetDlgWidget() {
  qApp->removeEventFilter(this);
  m_model.SetChangeHandler(nullptr);
  m_model.SetNameInputRunner(nullptr);
  // The handlers capture this. The grid widgets still exist here, because Qt deletes them later,
  // in the base class destructor.
  for (ReportGridWidget* grid : m_pGrids) grid->GetControl()->SetNotifyHandler(nullptr);
  m_pDropDown.reset();
}

ReportGridWidget* CBatchGroupSetDlgWidget::Grid(int id) const {
  return id >= 1 && id <= 3 ? m_pGrids[id - 1] : nullptr;
}

CGradientButton* CBatchGroupSetDlgWidget::Button(int id) const {
  for (int i = 0; i < 7; ++i)
    if (CBatchGroupSetDlg::kButtonIds[i] == id) return m_pButtons[i];
  return nullptr;
}

void CBatchGroupSetDlgWidget::OnButton(int id) {
  switch (id) {
    case CBatchGroupSetDlg::kAddGroupButton: m_model.OnAddGroup(); break;
    case CBatchGroupSetDlg::kDeleteGroupButton: m_model.OnDeleteGroup(); break;
    case CBatchGroupSetDlg::kMoveInButton: m_model.OnMoveIn(); break;
    case CBatchGroupSetDlg::kMoveOutButton: m_model.OnMoveOut(); break;
    case CBatchGroupSetDlg::kSearchAddButton: m_model.OnSearchAdd(); break;
    case CBatchGroupSetDlg::kConfirmButton:
      m_model.OnConfirm();
      // Calls the base version, not the override, so a confirmed close does not run
      // OnCancelButton. The result code is Rejected on both ways out and does not tell them apart.
      QDialog::reject();
      break;
    case CBatchGroupSetDlg::kCancelButton: reject(); break;
    default: break;
  }
}

// QDialog also routes the close box here, and Esc when the filter lets it through, so the model
// hears of these cancels as well.
void CBatchGroupSetDlgWidget::reject() {
  m_model.OnCancelButton();
  QDialog::reject();
}

void CBatchGroupSetDlgWidget::OnEditChanged(const QString& text) {
  // SyncEdit's setText fires textChanged too; returning here keeps the model's own text from being
  // sent back to it.
  if (m_bSyncing) return;
  // Sent before the text, so that the model has the edit's current screen position when it reacts
  // to the change.
  TellEditRect();
  m_model.SetSearchText(ToGbk(text));
  m_pEdit->setFocus(Qt::OtherFocusReason);
}

void CBatchGroupSetDlgWidget::SyncEdit() {
  const QString text = FromGbk(m_model.GetSearchText());
  // Equal text is left alone because setText would move the cursor to the end while the user is
  // typing.
  if (m_pEdit->text() == text) return;
  m_bSyncing = true;
  m_pEdit->setText(text);
  m_bSyncing = false;
}

void CBatchGroupSetDlgWidget::TellEditRect() {
  // Screen coordinates, because the drop-down is a top-level window and is not placed relative to
  // the dialog.
  const QPoint topLeft = m_pEdit->mapToGlobal(QPoint(0, 0));
  m_model.SetSearchEditRect({topLeft.x(), topLeft.y(), m_pEdit->width(), m_pEdit->height()});
}

void CBatchGroupSetDlgWidget::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  TellEditRect();
  m_model.OnMove();
}

bool CBatchGroupSetDlgWidget::eventFilter(QObject* watched, QEvent* event) {
  // The application filter also sees objects that are not widgets, for which the cast below would
  // be wrong, and it goes on seeing events while the dialog is hidden.
  if (!watched->isWidgetType() || !isVisible()) return QDialog::eventFilter(watched, event);
  auto* widget = static_cast<QWidget*>(watched);
  if (event->type() == QEvent::KeyPress && IsWithin(widget, this)) {
    TellEditRect();
    const int key = KeyCode(static_cast<QKeyEvent*>(event)->key());
    const bool onEdit = focusWidget() == m_pEdit;
    // Returning true swallows the key before the control sees it; kDefault falls through to normal
    // delivery. Keys that map to 0 are offered to the model as well.
    switch (m_model.PreTranslateKeyDown(key, onEdit)) {
      case CBatchGroupSetDlg::KeyRoute::kHandled:
        return true;
      case CBatchGroupSetDlg::KeyRoute::kControlOnly:
        // The control has the key; the dialog's own Tab and Esc do nothing.
        return key == CBatchGroupSetDlg::kKeyTab || key == CBatchGroupSetDlg::kKeyEscape;
      case CBatchGroupSetDlg::KeyRoute::kDefault:
        break;
    }
  } else if (event->type() == QEvent::MouseButtonPress &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    TellEditRect();
    // The edit is tested before the dialog that contains it, or a press in it would count as
    // elsewhere. A press in some other window matches no branch and is not reported.
    if (IsWithin(widget, m_pEdit)) {
      m_model.PreTranslateLButtonDown(CBatchGroupSetDlg::PressTarget::kSearchEdit);
    } else if (m_pDropDown && IsWithin(widget, m_pDropDown.get())) {
      m_model.PreTranslateLButtonDown(CBatchGroupSetDlg::PressTarget::kDropDown);
    } else if (IsWithin(widget, this)) {
      m_model.PreTranslateLButtonDown(CBatchGroupSetDlg::PressTarget::kElsewhere);
    }
  }
  return QDialog::eventFilter(watched, event);
}
