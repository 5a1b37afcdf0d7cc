/*
 * Builds the pane's child widgets from the view's control list and keeps them a mirror of the
 * view's state. User input goes to the view's handlers, and the view calls back through the
 * controls handler, on which SyncControls copies texts, checks, visibility, focus and the shown
 * grid into the children. The map from control id to widget ties the two sides together, so the
 * constructor fills it before it connects, synchronises or lays out anything.
 */
#include "CAccountInfoViewWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>

#include "CAccountInfoView.h"
#include "CGradientButton.h"
#include "GbkText.h"
#include "QtConvert.h"
#include "ReportGridWidget.h"

namespace {

using View = CAccountInfoView;

// A null widget is skipped, so a layout slot whose control the view did not list does no harm.
void Place(QWidget* widget, const View::Rect& rect) {
  if (widget != nullptr) widget->setGeometry(rect.x, rect.y, rect.width, rect.height);
}

// The class made for each kind must agree with the static_cast for that kind in SyncControls,
// where both label kinds are handled as QLabel.
QWidget* MakeControl(const View::Control& control, QWidget* parent) {
  switch (control.kind) {
    case View::ControlKind::RadioButton: {
      auto* button = new QRadioButton(parent);
      // The view decides which buttons are checked.
      button->setAutoExclusive(false);
      return button;
    }
    case View::ControlKind::GradientButton:
      return new CGradientButton(parent);
    case View::ControlKind::Edit:
      return new QLineEdit(parent);
    case View::ControlKind::FramedLabel: {
      auto* label = new QLabel(parent);
      label->setFrameShape(QFrame::Box);
      return label;
    }
    case View::ControlKind::Label:
    default:
      return new QLabel(parent);
  }
}

}  // namespace

// Children are made first, then connected, and only then is the view given its callbacks, since
// SyncControls looks up every listed control and uses it at once.
CAccountInfoViewWidget::CAccountInfoViewWidget(CAccountInfoView* view, QWidget* parent)
    : ReportPaneWidget(view, parent),
      m_pView(view),
      m_pPositionsGrid(new ReportGridWidget(view->GetPositionsGrid(), this)),
      m_pCancelGrid(new ReportGridWidget(view->GetCancelGrid(), this)) {
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  for (const View::Control& control : view->GetControls()) {
    QWidget* widget = MakeControl(control, this);
    m_controls[control.id] = widget;
    const LogFont& font = control.font == View::ControlFont::Bold    ? view->GetBoldFont()
                          : control.font == View::ControlFont::Frame ? view->GetButtonFont()
                                                                     : view->GetControlFont();
    widget->setFont(ToQFont(font));
  }
  // The cast relies on the view listing this id with kind Edit. The same holds for the radio and
  // button ids below, whose map entries are used without a null test.
  auto* volume = static_cast<QLineEdit*>(m_controls[View::IdVolumeEdit]);
  // Digits only, and the empty text is accepted too, so the user can clear the box.
  volume->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), volume));
  // textEdited fires for the user's typing but not for setText, so a text written by SyncControls
  // is not sent back to the view.
  connect(volume, &QLineEdit::textEdited, this, [this](const QString& text) { m_pView->SetVolumeText(ToGbk(text)); });
  connect(static_cast<QRadioButton*>(m_controls[View::IdPositionsTab]), &QRadioButton::clicked, this,
          [this] { m_pView->OnSelectPositionsTab(); });
  connect(static_cast<QRadioButton*>(m_controls[View::IdCancelTab]), &QRadioButton::clicked, this,
          [this] { m_pView->OnSelectCancelTab(); });
  // The pane's own buttons; the radios' marks stay the view's.
  const std::pair<int, void (View::*)()> actions[] = {
      {View::IdForceClose, &View::OnClickForceClose}, {View::IdClearAll, &View::OnClickClearAll},
      {View::IdHedgeOnly, &View::OnClickShowHedgeOnly}, {View::IdHedge, &View::OnClickHedge},
      {View::IdSpeculation, &View::OnClickSpeculation},
  };
  for (const auto& action : actions) {
    // The member pointer is copied for the lambda to capture by value, because the actions array
    // is gone once the constructor returns.
    void (View::*handler)() = action.second;
    connect(static_cast<QAbstractButton*>(m_controls[action.first]), &QAbstractButton::clicked, this,
            [view, handler] { (view->*handler)(); });
  }
  view->SetPrompt(&GetPrompt());
  view->SetControlsHandler([this] { SyncControls(); });
  // The first synchronisation is made directly, so the children show the view's state without
  // waiting for a notification.
  SyncControls();
  LayoutChildren();
}

// The view outlives this widget, so the callback that captures this and the pointer to this
// widget's prompt must be withdrawn before either dangles.
CAccountInfoViewWidget::~CAccountInfoViewWidget() {
  m_pView->SetControlsHandler(nullptr);
  m_pView->SetPrompt(nullptr);
}

QWidget* CAccountInfoViewWidget::GetControlWidget(int id) const {
  // Searching with find keeps an unknown id from adding a null entry to the map, as the index
  // operator would.
  const auto found = m_controls.find(id);
  return found != m_controls.end() ? found->second : nullptr;
}

void CAccountInfoViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutChildren();
}

// Both grids get the same rectangle, since SyncControls shows just one of them at a time. Hidden
// children are placed as well, so showing one later needs no new layout.
void CAccountInfoViewWidget::LayoutChildren() {
  const View::PaneLayout layout = View::OnSize(width(), height());
  Place(m_pPositionsGrid, layout.grids);
  Place(m_pCancelGrid, layout.grids);
  Place(GetControlWidget(View::IdPositionsTab), layout.positionsTab);
  Place(GetControlWidget(View::IdCancelTab), layout.cancelTab);
  Place(GetControlWidget(View::IdInstrumentLabel), layout.instrumentLabel);
  Place(GetControlWidget(View::IdInstrumentBox), layout.instrumentBox);
  Place(GetControlWidget(View::IdSpeculation), layout.speculation);
  Place(GetControlWidget(View::IdHedge), layout.hedge);
  Place(GetControlWidget(View::IdVolumeLabel), layout.volumeLabel);
  Place(GetControlWidget(View::IdVolumeEdit), layout.volumeEdit);
  Place(GetControlWidget(View::IdForceClose), layout.forceClose);
  Place(GetControlWidget(View::IdClearAll), layout.clearAll);
  Place(GetControlWidget(View::IdHedgeOnly), layout.hedgeOnly);
}

// Copies the whole state on each call instead of tracking changes. setChecked does not emit
// clicked, so marking a radio here does not run the view's tab or button handlers again.
void CAccountInfoViewWidget::SyncControls() {
  for (const View::Control& control : m_pView->GetControls()) {
    // Each control listed now must have been listed during construction as well, with the same
    // kind, because the widget is cast and used without a check.
    QWidget* widget = GetControlWidget(control.id);
    const QString text = FromGbk(control.text.c_str());
    switch (control.kind) {
      case View::ControlKind::RadioButton: {
        auto* button = static_cast<QRadioButton*>(widget);
        button->setText(text);
        button->setChecked(control.checked);
        break;
      }
      case View::ControlKind::GradientButton:
        // The gradient button takes the view's own bytes, not the converted QString that the Qt
        // controls need.
        static_cast<CGradientButton*>(widget)->SetText(control.text.c_str());
        break;
      case View::ControlKind::Edit: {
        auto* edit = static_cast<QLineEdit*>(widget);
        // An equal text is not written again, because setText would move the cursor to the end and
        // drop the selection while the user is typing.
        if (edit->text() != text) edit->setText(text);
        break;
      }
      default:
        static_cast<QLabel*>(widget)->setText(text);
        break;
    }
    widget->setVisible(control.shown);
    widget->setEnabled(control.enabled);
  }
  const View::FocusRequest& focus = m_pView->GetFocusRequest();
  // The serial makes a focus request run once. If it goes from 2 to 3, this call moves the focus
  // and stores 3, and later calls that still see 3 leave the focus alone. It comes after the loop
  // because Qt gives no focus to a disabled widget, and the loop may just have enabled the target.
  if (focus.serial != m_nFocusSerial) {
    // Stored before the look-up, so a request for an unknown control is dropped and not tried
    // again at each synchronisation.
    m_nFocusSerial = focus.serial;
    if (QWidget* widget = GetControlWidget(focus.control)) {
      widget->setFocus();
      if (auto* edit = qobject_cast<QLineEdit*>(widget); edit != nullptr && focus.selectAll) edit->selectAll();
    }
  }
  // Any shown id other than the positions grid's brings up the cancel grid, so exactly one of the
  // two is set visible.
  const bool positions = m_pView->GetShownGridId() == View::kPositionsGridId;
  m_pPositionsGrid->setVisible(positions);
  m_pCancelGrid->setVisible(!positions);
}
