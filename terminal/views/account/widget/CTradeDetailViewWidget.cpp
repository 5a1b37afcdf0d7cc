/*
 * Presents four grids in one rectangle and four radio buttons that choose between them, plus a
 * refresh button. One index from 0 to 3 links a radio, its caption, its button id and its grid. A
 * click passes the button id to the view, and SyncControls then reads back which button is checked
 * and which grid is shown, so the view's state decides and not Qt's.
 */
#include "CTradeDetailViewWidget.h"

#include <QRadioButton>
#include <QResizeEvent>

#include "CGradientButton.h"
#include "CTradeDetailView.h"
#include "GbkText.h"
#include "QtConvert.h"
#include "ReportGridWidget.h"

namespace {

// The order here must match kRadioCaptions and the view's button ids, since all are addressed by
// the same index. Moving one entry alone would put a caption over the wrong grid.
const int kGridIds[4] = {CTradeDetailView::kDetailGridId, CTradeDetailView::kTotalsGridId,
                         CTradeDetailView::kOrderGridId, CTradeDetailView::kPriceGridId};
const char* const kRadioCaptions[4] = {"明细", "合计", "同委托合计", "同成交价合计"};

}  // namespace

CTradeDetailViewWidget::CTradeDetailViewWidget(CTradeDetailView* view, QWidget* parent)
    : ReportPaneWidget(view, parent), m_pView(view), m_pRefresh(new CGradientButton(this)) {
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  for (int i = 0; i < 4; ++i) m_pGrids[i] = new ReportGridWidget(view->GetGrid(kGridIds[i]), this);
  m_pRefresh->SetText("刷新 ");
  m_pRefresh->SetDrawMode(1);
  m_pRefresh->setFont(ToQFont(view->GetRefreshButtonFont()));
  connect(m_pRefresh, &QPushButton::clicked, this, [this] { m_pView->OnRefresh(); });
  const QFont font = ToQFont(CTradeDetailView::ButtonFont(CTradeDetailView::kPixelsPerInch));
  for (int i = 0; i < 4; ++i) {
    m_pRadios[i] = new QRadioButton(FromGbk(kRadioCaptions[i]), this);
    m_pRadios[i]->setFont(font);
    // The view decides which button is checked.
    m_pRadios[i]->setAutoExclusive(false);
    // This needs the view's four button ids to be consecutive. The id is captured by value because
    // it changes with each pass of the loop.
    const int buttonId = CTradeDetailView::kDetailButtonId + i;
    connect(m_pRadios[i], &QRadioButton::clicked, this, [this, buttonId] {
      m_pView->OnRadioButton(buttonId);
      // With auto-exclusion off, Qt toggles the clicked radio by itself, even unchecking one that
      // was checked. This call restores the marks to the view's choice.
      SyncControls();
    });
  }
  view->SetControlsHandler([this] { SyncControls(); });
  SyncControls();
  LayoutChildren();
}

// The handler captures this and would dangle in the view, which outlives the widget.
CTradeDetailViewWidget::~CTradeDetailViewWidget() { m_pView->SetControlsHandler(nullptr); }

ReportGridWidget* CTradeDetailViewWidget::GetGridWidget(int gridId) const {
  for (int i = 0; i < 4; ++i)
    if (kGridIds[i] == gridId) return m_pGrids[i];
  return nullptr;
}

// The inverse of the id arithmetic in the constructor: kDetailButtonId + 2 gives index 2, the
// per-order radio, and an id outside the four gives null.
QRadioButton* CTradeDetailViewWidget::GetRadioButton(int buttonId) const {
  const int i = buttonId - CTradeDetailView::kDetailButtonId;
  return i >= 0 && i < 4 ? m_pRadios[i] : nullptr;
}

void CTradeDetailViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutChildren();
}

void CTradeDetailViewWidget::LayoutChildren() {
  const CTradeDetailView::PaneLayout layout = m_pView->OnSize(width(), height());
  // All four grids are sized, hidden ones included, so switching between them needs no layout.
  for (ReportGridWidget* grid : m_pGrids)
    grid->setGeometry(layout.grids.x, layout.grids.y, layout.grids.width, layout.grids.height);
  m_pRefresh->setGeometry(layout.refresh.x, layout.refresh.y, layout.refresh.width, layout.refresh.height);
  for (int i = 0; i < 4; ++i)
    m_pRadios[i]->setGeometry(layout.radios[i].x, layout.radios[i].y, layout.radios[i].width,
                              layout.radios[i].height);
}

// Safe to run from inside a click, because setChecked does not emit clicked. A shown id that
// matches none of kGridIds would hide all four grids.
void CTradeDetailViewWidget::SyncControls() {
  m_pRefresh->setEnabled(m_pView->IsRefreshEnabled());
  for (int i = 0; i < 4; ++i) {
    m_pRadios[i]->setChecked(m_pView->IsButtonChecked(CTradeDetailView::kDetailButtonId + i));
    m_pGrids[i]->setVisible(m_pView->GetShownGridId() == kGridIds[i]);
  }
}
