/*
 * Puts the settings tree beside a stack that holds one widget for each page. The constructor sets
 * up the frame and calls Open, which fills the tree, lets the model load its pages, makes the page
 * widgets from them and shows the start page. From then on a change of the tree's current item
 * goes to the model, which answers with a page id, and ShowPage raises the widget kept under that
 * id. The item id stored in each tree node is the link between the two sides.
 */
#include "CConfigDlgWidget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTreeWidget>

#include "CConfigDlg.h"
#include "CForceCloseModeDlgWidget.h"
#include "CListStyleSetDlgWidget.h"
#include "CMsgFilterSetDlgWidget.h"
#include "CPaneSetDlgWidget.h"
#include "CPriceTypeSetDlgWidget.h"
#include "CRiskConfigSetDlgWidget.h"
#include "CSetSoundNoticeDlgWidget.h"
#include "CSystemSetDlgWidget.h"
#include "GbkText.h"
#include "QtConvert.h"
#include "SettingsPageBase.h"

namespace {
constexpr int kItemIdRole = Qt::UserRole;
}

CConfigDlgWidget::CConfigDlgWidget(CConfigDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model), m_pTree(new QTreeWidget(this)), m_pPages(new QStackedWidget(this)),
      m_pBlank(new QWidget(this)) {
  setWindowTitle(FromGbk("配置"));
  QPalette grey = palette();
  grey.setColor(QPalette::Window, ToQColor(SettingsPageBase::kBackgroundColor));
  setPalette(grey);
  setAutoFillBackground(true);
  m_pTree->setHeaderHidden(true);
  m_pTree->setRootIsDecorated(true);
  m_pTree->setFixedWidth(140);
  // The blank page is in the stack from the start, since ShowPage falls back to it for an id
  // without a widget.
  m_pPages->addWidget(m_pBlank);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(m_pTree);
  layout->addWidget(m_pPages, 1);
  resize(600, 480);
  Open();
}

void CConfigDlgWidget::Open() {
  // The tree first, so that opening's selection reaches the pages below.
  std::map<int, QTreeWidgetItem*> inserted;
  for (const CConfigDlg::TreeItem& item : m_model.BuildTree()) {
    // This relies on the parent having been made earlier in the loop. For a missing parent the map
    // would give null and the node would hang outside the tree.
    QTreeWidgetItem* node = item.parent < 0 ? new QTreeWidgetItem(m_pTree) : new QTreeWidgetItem(inserted[item.parent]);
    node->setText(0, FromGbk(m_model.GetItemText(item.id)));
    node->setData(0, kItemIdRole, item.id);
    inserted[item.id] = node;
  }
  m_items = inserted;
  m_pTree->expandAll();

  // The page widgets below are made after this call because they may read their model while they
  // are constructed, as the force-close page does.
  const CConfigDlg::Opening opening = m_model.OnInitDialog();
  auto add = [this](int page, QWidget* widget) {
    m_pageWidgets[page] = widget;
    m_pPages->addWidget(widget);
  };
  add(CConfigDlg::kPaneVisibility, new CPaneSetDlgWidget(m_model.GetPaneSetDlg(), m_pPages));
  // Also kept as a member, since OnSelectionChanged has to reload this page when the pane changes.
  m_pListStyle = new CListStyleSetDlgWidget(m_model.GetListStyleSetDlg(), m_pPages);
  add(CConfigDlg::kListStyle, m_pListStyle);
  add(CConfigDlg::kSystem, new CSystemSetDlgWidget(m_model.GetSystemSetDlg(), m_pPages));
  add(CConfigDlg::kRiskThresholds, new CRiskConfigSetDlgWidget(m_model.GetRiskConfigSetDlg(), m_pPages));
  // Pages without their model (no sound manager; the margin rates come with
  // the risk trial) show grey.
  auto empty = [this] {
    // Each empty page gets a widget of its own, so GetShownPage can tell two of them apart.
    auto* blank = new QWidget(m_pPages);
    blank->setPalette(palette());
    blank->setAutoFillBackground(true);
    return blank;
  };
  if (CSetSoundNoticeDlg* sounds = m_model.GetSoundNoticeDlg())
    add(CConfigDlg::kSoundNotices, new CSetSoundNoticeDlgWidget(*sounds, m_pPages));
  else
    add(CConfigDlg::kSoundNotices, empty());
  add(CConfigDlg::kMarginRates, empty());
  add(CConfigDlg::kForceCloseMode, new CForceCloseModeDlgWidget(m_model.GetForceCloseModeDlg(), m_pPages));
  add(CConfigDlg::kPriceTypes, new CPriceTypeSetDlgWidget(m_model.GetPriceTypeSetDlg(), m_pPages));
  add(CConfigDlg::kMessageKeywords, new CMsgFilterSetDlgWidget(m_model.GetMsgFilterSetDlg(), m_pPages));

  // The tree would make its first item current when it takes the focus and
  // replace the start page; the item of the page shown is made current here,
  // before the tree's selection reaches the pages.
  int current = opening.selectedItem;
  // A page shown directly reports -1, so the start item itself is marked: start item 15 makes item
  // 15 current. A start item that is not in the tree falls back to item 1, the parent of the pane
  // items.
  if (current < 0) current = m_items.count(m_model.GetStartItem()) != 0 ? m_model.GetStartItem() : 1;
  if (m_items.count(current) != 0) m_pTree->setCurrentItem(m_items[current]);
  ShowPage(opening.page);
  m_bOpened = true;
  // Connected last, so that setCurrentItem above does not run the selection through the model a
  // second time.
  connect(m_pTree, &QTreeWidget::currentItemChanged, this, &CConfigDlgWidget::OnSelectionChanged);
}

QTreeWidgetItem* CConfigDlgWidget::ItemOf(int id) const {
  const auto found = m_items.find(id);
  return found != m_items.end() ? found->second : nullptr;
}

QWidget* CConfigDlgWidget::PageOf(int page) const {
  const auto found = m_pageWidgets.find(page);
  return found != m_pageWidgets.end() ? found->second : nullptr;
}

// The blank page is not in the map, so it counts as 0, no page.
int CConfigDlgWidget::GetShownPage() const {
  for (const auto& [page, widget] : m_pageWidgets)
    if (m_pPages->currentWidget() == widget) return page;
  return 0;
}

void CConfigDlgWidget::ShowPage(int page) {
  QWidget* widget = PageOf(page);
  m_pPages->setCurrentWidget(widget != nullptr ? widget : m_pBlank);
}

void CConfigDlgWidget::OnSelectionChanged() {
  if (!m_bOpened) return;
  QTreeWidgetItem* current = m_pTree->currentItem();
  if (current == nullptr) return;
  const int page = m_model.OnSelectionChanged(current->data(0, kItemIdRole).toInt());
  // All list-style items share one widget. Going from item 2 to item 3 keeps the same page on top,
  // and only the reload brings in the columns and style of the newly selected pane. It must follow
  // the model's call, which loads them.
  if (page == CConfigDlg::kListStyle) m_pListStyle->Reload();
  ShowPage(page);
}

void CConfigDlgWidget::keyPressEvent(QKeyEvent* event) {
  // QDialog would press its default button on Enter, so both Enter keys stop here.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);  // Escape closes
}
