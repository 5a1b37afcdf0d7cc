/*
 * Mirrors a view's group buttons and pick list as Qt widgets and turns mouse events into the
 * view's input record. SyncTabs stores a command id on the labels it makes, and InputOf reads it
 * back from the pressed widget, so a press can be matched to its button without a lookup table.
 */
#include "BatchGroupTabStrip.h"

#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

#include "CBitmapStatic.h"
#include "CDropListDlg.h"
#include "CDropListDlgWidget.h"
#include "GbkText.h"
#include "LogFont.h"

namespace {

// A widget without this property gives 0, which stands for no command.
constexpr const char* kCommandProperty = "kelvoCommand";

}  // namespace

namespace {

QFont TabQFont(const LogFont& font) {
  QFont shown("Arial");
  // Qt refuses pixel sizes of 0 or less, so a height of 0 becomes 1.
  shown.setPixelSize(std::max(1, static_cast<int>(font.height)));
  return shown;
}

}  // namespace

// The picker has no parent and must be deleted here; the tabs belong to the parent widget.
BatchGroupTabStrip::~BatchGroupTabStrip() { delete m_pPicker; }

int BatchGroupTabStrip::MeasureText(const std::string& text, const LogFont& font) {
  // Uses the same font conversion as the labels, so the measured width fits what they draw.
  return QFontMetrics(TabQFont(font)).horizontalAdvance(FromGbk(text.c_str()));
}

std::pair<int, int> BatchGroupTabStrip::ScreenOrigin(const QWidget* widget) {
  const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
  return {origin.x(), origin.y()};
}

void BatchGroupTabStrip::SyncTabs(const std::vector<Tab>& tabs, const LogFont& font) {
  // Compared position by position: the same tabs in another order count as changed.
  bool same = tabs.size() == m_tabs.size();
  for (size_t i = 0; same && i < tabs.size(); ++i)
    same = m_tabs[i]->property(kCommandProperty).toInt() == tabs[i].id &&
           m_tabs[i]->GetText() == FromGbk(tabs[i].caption.c_str());
  if (!same) {
    for (CBitmapStatic* tab : m_tabs) {
      // Hidden at once because deleteLater waits for the event loop, and the old label would
      // otherwise show beside the new ones.
      tab->hide();
      tab->deleteLater();
    }
    m_tabs.clear();
    for (const Tab& model : tabs) {
      auto* tab = new CBitmapStatic(m_pParent);
      tab->setProperty(kCommandProperty, model.id);
      tab->SetText(model.caption.c_str());
      tab->setFont(TabQFont(font));
      tab->m_bMark = model.mark;
      tab->show();
      m_tabs.push_back(tab);
    }
  }
  // Both lists now match in length and order. A tab with y -2 and height 20 is placed at 0 with
  // its full height.
  for (size_t i = 0; i < tabs.size(); ++i) {
    // A raised tab's top is above the strip: the strip is its height.
    m_tabs[i]->setGeometry(tabs[i].x, std::max(0, tabs[i].y), tabs[i].width, tabs[i].height);
    m_tabs[i]->m_nState = tabs[i].state;
    if (tabs[i].state == 1) m_tabs[i]->raise();
    m_tabs[i]->update();
  }
}

void BatchGroupTabStrip::SyncPicker(CDropListDlg* model, bool shown) {
  if (model != m_pPickerModel) {
    delete m_pPicker;
    m_pPicker = nullptr;
    m_pPickerModel = model;
    if (model != nullptr) m_pPicker = new CDropListDlgWidget(*model);
  }
  // The picker exists only along with a model, so this check also covers a null model below.
  if (m_pPicker == nullptr) return;
  const CDropListDlg::WindowRect& r = model->GetWindowRect();
  m_pPicker->setGeometry(r.x, r.y, r.width, r.height);
  m_pPicker->setVisible(shown);
}

BatchGroupPaneInput BatchGroupTabStrip::InputOf(QObject* target, QEvent* event) {
  BatchGroupPaneInput input;
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return input;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return input;
  input.kind = type == QEvent::MouseButtonPress ? BatchGroupPaneInput::LButtonDown : BatchGroupPaneInput::LButtonDblClk;
  input.controlId = target->property(kCommandProperty).toInt();
  const QPoint global = mouse->globalPosition().toPoint();
  input.screenX = global.x();
  input.screenY = global.y();
  return input;
}
