/*
 * Builds the risk alert page over a model it only refers to, converting between the model's GBK
 * text and Qt strings. The global ratio goes to the model on each user edit and a product on each
 * click of the add button, while the threshold texts wait in their edits until OnApply. The
 * threshold edits are filled once, in the constructor, so the model must hold its values before
 * the page is built.
 */
#include "CRiskConfigSetDlgWidget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "CGradientButton.h"
#include "CRiskConfigSetDlg.h"
#include "GbkText.h"
#include "ReportGridWidget.h"

CRiskConfigSetDlgWidget::CRiskConfigSetDlgWidget(CRiskConfigSetDlg& model, QWidget* parent)
    : SettingsPageBase(parent),
      m_model(model),
      m_pGlobal(new QLineEdit(this)),
      m_pProduct(new QLineEdit(this)),
      m_pAdd(new CGradientButton(this)),
      m_pGrid(new ReportGridWidget(model.GetGrid(), this)) {
  auto* thresholds = new QGridLayout;
  for (int i = 0; i < CRiskConfigSetDlg::kThresholdCount; ++i) {
    const CRiskConfigSetDlg::Threshold& threshold = CRiskConfigSetDlg::kThresholds[i];
    auto* edit = new QLineEdit(FromGbk(model.GetThresholdText(threshold.riskId)), this);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d*"), edit));
    edit->setFixedWidth(40);
    m_thresholds[i] = edit;
    thresholds->addWidget(new QLabel(FromGbk(threshold.label), this), i, 0);
    thresholds->addWidget(edit, i, 1);
    thresholds->addWidget(new QLabel(FromGbk("% 时提示"), this), i, 2);
  }
  m_pGlobal->setText(FromGbk(model.GetGlobalRatioText()));
  // The model may keep something other than what was typed, so its text is read back. textEdited
  // is not emitted by setText, so the correction does not call this again; it is skipped for equal
  // texts because setText would move the cursor to the end.
  connect(m_pGlobal, &QLineEdit::textEdited, this, [this](const QString& text) {
    m_model.OnGlobalRatioChange(ToGbk(text));
    const QString kept = FromGbk(m_model.GetGlobalRatioText());
    if (kept != text) m_pGlobal->setText(kept);
  });
  m_pAdd->SetDrawMode(1);
  m_pAdd->SetText("添加 ");
  m_pAdd->setAutoDefault(false);
  m_pAdd->setFixedSize(75, 23);
  connect(m_pAdd, &QPushButton::clicked, this, [this] { m_model.AddProduct(ToGbk(m_pProduct->text())); });

  auto* ratios = new QGroupBox(FromGbk("逐笔浮盈占比设置"), this);
  auto* inRatios = new QGridLayout(ratios);
  inRatios->addWidget(new QLabel(FromGbk("逐笔浮盈占比全品种配置达到"), ratios), 0, 0);
  inRatios->addWidget(m_pGlobal, 0, 1);
  inRatios->addWidget(new QLabel(FromGbk("% 时提示"), ratios), 0, 2);
  inRatios->addWidget(new QLabel(FromGbk("逐笔浮盈占比单一品种输入:"), ratios), 1, 0);
  inRatios->addWidget(m_pProduct, 1, 1);
  inRatios->addWidget(m_pAdd, 1, 2);
  inRatios->addWidget(m_pGrid, 2, 0, 1, 3);
  auto* layout = new QVBoxLayout(this);
  // The 40 pixels at the bottom keep the layout clear of the base's apply button, which is placed
  // by hand.
  layout->setContentsMargins(8, 8, 8, 40);
  layout->addLayout(thresholds);
  layout->addWidget(ratios, 1);
}

void CRiskConfigSetDlgWidget::OnApply() {
  // m_thresholds follows the order of kThresholds, so one index gives both the edit and its risk
  // id.
  for (int i = 0; i < CRiskConfigSetDlg::kThresholdCount; ++i)
    m_model.SetThresholdText(CRiskConfigSetDlg::kThresholds[i].riskId, ToGbk(m_thresholds[i]->text()));
  m_model.Apply();
}
