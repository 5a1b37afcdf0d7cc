/*
 * Shows the server settings held in a CAddrDlg and passes the user's actions to it. The
 * constructor initialises the model, puts a widget over each of its three grids and connects the
 * signals. Double clicks reach the model through the grids' notify handlers, the Delete key
 * through the event filter. Broker text is copied to the model as it is typed, while the interface
 * choice is copied only in accept. The destructor detaches the callbacks from the borrowed model.
 */
#include "CAddrDlgWidget.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "CAddrDlg.h"
#include "CGradientButton.h"
#include "CServerEditDlg.h"
#include "CServerEditDlgWidget.h"
#include "DialogLook.h"
#include "GbkText.h"
#include "ReportGridWidget.h"
#include "ReportNotify.h"

namespace {

// The index ties things together: m_grids uses the same order, and the three group boxes take
// their grids by it.
constexpr int kGridIds[3] = {CAddrDlg::kTradeGridId, CAddrDlg::kMarketGridId, CAddrDlg::kGlobalGridId};

}  // namespace

CAddrDlgWidget::CAddrDlgWidget(CAddrDlg& model, QWidget* parent) : QDialog(parent), m_model(model) {
  setWindowTitle(FromGbk("服务器设置"));
  ApplyDialogBackground(*this);
  // Returns 1 when the editor is accepted and 2 for any other ending, including a closed window.
  // The dialog lives only for the call.
  m_model.SetEditorRunner([this](CServerEditDlg& editor) {
    CServerEditDlgWidget dialog(editor, this);
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
  });
  // Must run before the code below reads the model's grids, interface choice and broker ids.
  m_model.OnInitDialog();

  for (int i = 0; i < 3; ++i) {
    CKelvoReportControl& grid = m_model.GetGrid(kGridIds[i]);
    m_grids[i] = new ReportGridWidget(&grid, this);
    m_grids[i]->setMinimumHeight(90);
    // The filter sits on the inner tree view because that widget receives the key presses.
    m_grids[i]->GetTreeView()->installEventFilter(this);
    // Copied per pass, so each handler keeps its own grid id after the loop has moved on.
    const int id = kGridIds[i];
    grid.SetNotifyHandler([this, id](const ReportNotify& notify) {
      if (notify.code == NM_DBLCLK) m_model.OnGridDoubleClick(id, notify.pRow);
    });
  }

  auto* layout = new QVBoxLayout(this);
  auto* trade = new QGroupBox(FromGbk("交易服务器设置："), this);
  (new QVBoxLayout(trade))->addWidget(m_grids[0]);
  layout->addWidget(trade);

  auto* market = new QGroupBox(FromGbk("行情服务器设置"), this);
  auto* marketLayout = new QVBoxLayout(market);
  auto* brokerRow = new QHBoxLayout();
  m_pBrokerIds = new QComboBox(market);
  m_pBrokerIds->setEditable(true);
  auto* add = new QPushButton(FromGbk("增加"), market);
  auto* remove = new QPushButton(FromGbk("删除"), market);
  m_pCtp = new QRadioButton("CTP", market);
  m_pKelvo = new QRadioButton("Kelvo", market);
  brokerRow->addWidget(new QLabel(FromGbk("经纪公司ID: "), market));
  brokerRow->addWidget(m_pBrokerIds, 1);
  brokerRow->addWidget(add);
  brokerRow->addWidget(remove);
  brokerRow->addWidget(m_pCtp);
  brokerRow->addWidget(m_pKelvo);
  marketLayout->addLayout(brokerRow);
  marketLayout->addWidget(m_grids[1]);
  layout->addWidget(market);

  auto* global = new QGroupBox(FromGbk("外盘"), this);
  (new QVBoxLayout(global))->addWidget(m_grids[2]);
  layout->addWidget(global);

  auto* hints = new QHBoxLayout();
  for (const char* hint : CAddrDlg::kHints) hints->addWidget(new QLabel(FromGbk(hint), this));
  layout->addLayout(hints);
  layout->addLayout(MakeOkCancelRow(this));

  (m_model.m_bKelvo ? m_pKelvo : m_pCtp)->setChecked(true);
  RefreshBrokerIds();
  // Raised only when the user picks an entry, not when RefreshBrokerIds refills the list.
  connect(m_pBrokerIds, &QComboBox::activated, this, [this](int index) {
    m_model.OnSelectBrokerId(ToGbk(m_pBrokerIds->itemText(index)));
  });
  // Keeps the model's text level with the combo, so it is current when a button's call arrives.
  connect(m_pBrokerIds, &QComboBox::editTextChanged, this,
          [this](const QString& text) { m_model.m_strBrokerText = ToGbk(text); });
  connect(add, &QPushButton::clicked, this, [this] {
    m_model.OnAddBrokerId();
    RefreshBrokerIds();
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    m_model.OnDeleteBrokerId();
    RefreshBrokerIds();
  });
  resize(520, 560);
}

// The grids belong to the model and can outlive this dialog; their handlers and the editor runner
// capture this and must go first.
CAddrDlgWidget::~CAddrDlgWidget() {
  for (int id : kGridIds) m_model.GetGrid(id).SetNotifyHandler(nullptr);
  m_model.SetEditorRunner(nullptr);
}

// Null for an id that is not one of the three.
ReportGridWidget* CAddrDlgWidget::GetGridWidget(int gridId) const {
  for (int i = 0; i < 3; ++i)
    if (kGridIds[i] == gridId) return m_grids[i];
  return nullptr;
}

void CAddrDlgWidget::RefreshBrokerIds() {
  // Clearing and refilling the combo changes its edit text. Unblocked, the editTextChanged handler
  // would overwrite m_strBrokerText before the last line restores it: a typed "ABC" would be lost
  // at clear().
  const QSignalBlocker blocker(m_pBrokerIds);
  m_pBrokerIds->clear();
  for (const std::string& id : m_model.GetBrokerIds().Entries()) m_pBrokerIds->addItem(FromGbk(id));
  m_pBrokerIds->setEditText(FromGbk(m_model.m_strBrokerText));
}

// Delete on one of the tree views goes to the model with that grid's id and stops here; all other
// events take the normal way.
bool CAddrDlgWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    for (int i = 0; i < 3; ++i) {
      if (watched == m_grids[i]->GetTreeView()) {
        m_model.OnGridDeleteKey(kGridIds[i]);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CAddrDlgWidget::accept() {
  // Set before OnOK, so the model sees the chosen interface when it runs. Cancelling leaves
  // m_bKelvo as it was.
  m_model.m_bKelvo = m_pKelvo->isChecked();
  m_model.OnOK();
  QDialog::accept();
}
