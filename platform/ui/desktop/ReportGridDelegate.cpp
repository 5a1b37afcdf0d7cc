/*
 * Draws the grid's cells and runs their line editor, passing each edit on to the record item's
 * hooks. An editor carries two dynamic properties: the cell it edits and the last text that was
 * accepted. createEditor sets the first and setEditorData the second; the textEdited handler and
 * OnCloseEditor read them back. The final text goes to the model's setData, while a cancelled edit
 * ends in the item's OnCancelEdit.
 */
#include "ReportGridDelegate.h"

#include <QLineEdit>
#include <QPainter>
#include <QPersistentModelIndex>

#include "CKelvoReportControl.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecordItem.h"
#include "GbkText.h"
#include "QtConvert.h"
#include "ReportGridModel.h"

namespace {
const char* const kIndexProperty = "kelvoIndex";
const char* const kAcceptedProperty = "kelvoAccepted";
}  // namespace

ReportGridDelegate::ReportGridDelegate(CKelvoReportControl* control, ReportGridModel* model, QObject* parent)
    : QStyledItemDelegate(parent), m_pControl(control), m_pModel(model) {
  connect(this, &QAbstractItemDelegate::closeEditor, this, &ReportGridDelegate::OnCloseEditor);
}

void ReportGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The cell's own background first, also under the selection's tint.
  const QVariant back = index.data(Qt::BackgroundRole);
  if (back.canConvert<QBrush>()) painter->fillRect(option.rect, back.value<QBrush>());
  QStyledItemDelegate::paint(painter, option, index);
  if (m_pControl == nullptr) return;
  const CKelvoReportPaintManager* paint = m_pControl->GetPaintManager();
  const bool vertical = paint->GetGridStyle(true) != CKelvoReportPaintManager::kGridNoLines;
  const bool horizontal = paint->GetGridStyle(false) != CKelvoReportPaintManager::kGridNoLines;
  if (!vertical && !horizontal) return;
  painter->save();
  painter->setPen(ToQColor(paint->m_clrGridLine));
  // Just the right and bottom edges are drawn, so neighbouring cells share one line instead of
  // doubling it.
  if (vertical) painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
  if (horizontal) painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  painter->restore();
}

QSize ReportGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // The paint manager's row height replaces Qt's; the width stays Qt's own and feeds the column's
  // best fit.
  if (m_pControl != nullptr) size.setHeight(m_pControl->GetPaintManager()->GetRowHeight());
  return size;
}

QWidget* ReportGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  auto* editor = new QLineEdit(parent);
  editor->setFrame(false);
  // A plain index could keep a row pointer that a reset has made stale; a persistent one turns
  // invalid on a reset, and RowOf then gives null.
  editor->setProperty(kIndexProperty, QVariant::fromValue(QPersistentModelIndex(index)));
  // textEdited fires for the user's input and not for setText, so the corrections below do not run
  // this handler again.
  connect(editor, &QLineEdit::textEdited, editor, [this, editor](const QString& text) {
    const QPersistentModelIndex at = editor->property(kIndexProperty).value<QPersistentModelIndex>();
    CKelvoReportRow* row = m_pModel->RowOf(at);
    CKelvoReportColumn* column = m_pModel->ColumnOf(at.column());
    CKelvoReportRecordItem* item = m_pControl != nullptr ? m_pControl->GetItem(row, column) : nullptr;
    if (item == nullptr) return;
    KELVO_REPORTRECORDITEM_ARGS args;
    args.pControl = m_pControl;
    args.pRow = row;
    args.pColumn = column;
    args.pItem = item;
    std::string newText = ToGbk(text);
    const int cursor = editor->cursorPosition();
    if (!item->OnEditChanging(&args, newText)) {
      // Refused: back to the last accepted text.
      const QString accepted = editor->property(kAcceptedProperty).toString();
      editor->setText(accepted);
      // The cursor goes one left of where the refused character put it: with "12" accepted and
      // "12x" refused at cursor 3, it returns to 2. qBound keeps it inside the text.
      editor->setCursorPosition(qBound(0, cursor - 1, static_cast<int>(accepted.size())));
      return;
    }
    // The text is shown as it reads after the hook and the trip through GBK; a change by either
    // replaces what was typed.
    const QString shown = FromGbk(newText);
    if (shown != text) editor->setText(shown);
    editor->setProperty(kAcceptedProperty, shown);
  });
  return editor;
}

void ReportGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* line = static_cast<QLineEdit*>(editor);
  const QString text = index.data(Qt::EditRole).toString();
  line->setText(text);
  // Gives the first refused change a text to go back to.
  line->setProperty(kAcceptedProperty, text);
}

void ReportGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

void ReportGridDelegate::OnCloseEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Escape closes the editor with RevertModelCache; a commit has another hint and has already gone
  // through setModelData.
  if (hint != QAbstractItemDelegate::RevertModelCache || m_pControl == nullptr || editor == nullptr) return;
  const QPersistentModelIndex at = editor->property(kIndexProperty).value<QPersistentModelIndex>();
  CKelvoReportRecordItem* item = m_pControl->GetItem(m_pModel->RowOf(at), m_pModel->ColumnOf(at.column()));
  if (item != nullptr) item->OnCancelEdit(m_pControl, false);
}
