/*
 * Keeps a fixed-size dialog in step with an UpdateDialog model that owns the state and the
 * decisions. Button clicks, Escape and the window's close button go to the model, and the model
 * calls back to have the widgets redrawn or the dialog ended. The model therefore has to outlive
 * its use by this widget, which holds it by reference.
 */
#include "UpdateDialogWidget.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "GbkText.h"
#include "UpdateDialog.h"

UpdateDialogWidget::UpdateDialogWidget(UpdateDialog& model, QWidget* parent) : ToolDialog(parent), m_model(model) {
  setObjectName("UpdateDialog102");
  setFixedSize(Du(305), Du(193));
  m_upgrade = new QPushButton(FromGbk("升级"), this);
  m_upgrade->setObjectName("1002");
  m_upgrade->setGeometry(DuRect(204, 169, 41, 15));
  m_upgrade->setDefault(true);
  m_close = new QPushButton(FromGbk("关闭"), this);
  m_close->setObjectName("1004");
  m_close->setGeometry(DuRect(255, 169, 41, 15));
  m_status = new QLabel(this);
  m_status->setObjectName("1001");
  m_status->setGeometry(DuRect(98, 118, 191, 10));
  m_progress = new QProgressBar(this);
  m_progress->setObjectName("1000");
  m_progress->setGeometry(DuRect(99, 130, 198, 18));
  m_progress->setRange(0, 100);
  m_progress->setTextVisible(false);
  m_heading = new QLabel(this);
  m_heading->setObjectName("1005");
  m_heading->setGeometry(DuRect(99, 19, 188, 9));
  m_files = new QListWidget(this);
  m_files->setObjectName("1006");
  m_files->setGeometry(DuRect(99, 33, 198, 75));
  m_files->setSortingEnabled(true);
  m_files->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(m_upgrade, &QPushButton::clicked, this, [this] { m_model.OnUpgrade(); });
  connect(m_close, &QPushButton::clicked, this, [this] { m_model.RequestClose(); });
  m_model.SetOnChanged([this] { Refresh(); });
  // The model ends the dialog through this callback; done() hides it without passing through
  // reject(), which would ask the model again.
  m_model.SetOnClosed([this] { done(QDialog::Rejected); });
  Refresh();
}

void UpdateDialogWidget::Refresh() {
  setWindowTitle(FromGbk(m_model.Title()));
  m_status->setText(FromGbk(m_model.Status()));
  m_heading->setText(FromGbk(m_model.Heading()));
  m_progress->setValue(m_model.Progress());
  m_upgrade->setEnabled(m_model.UpgradeEnabled());
  m_close->setEnabled(m_model.CloseEnabled());
  QStringList names;
  for (const std::string& name : m_model.Files()) names << FromGbk(name);
  QStringList shown;
  for (int i = 0; i < m_files->count(); ++i) shown << m_files->item(i)->text();
  // Refilling the list drops its selection and scroll position, so it is left alone while the
  // names are unchanged, as on a mere progress change. The rows are read back in sorted order, so
  // the names match only if the model gives them in that order.
  if (shown != names) {
    m_files->clear();
    m_files->addItems(names);
  }
}

void UpdateDialogWidget::reject() {
  // Escape: the model decides (an install under way refuses).
  m_model.RequestClose();
}

void UpdateDialogWidget::closeEvent(QCloseEvent* event) {
  // Closed() is tested first so that a model that has already closed is not asked a second time.
  if (m_model.Closed() || m_model.RequestClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}
