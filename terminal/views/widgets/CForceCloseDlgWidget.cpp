/*
 * Presents the force-close order form and keeps it in step with its model. User input goes to the
 * model through the connections made in the constructor; model changes come back through the
 * change handler to Refresh, which writes the state into the widgets. Refresh replaces a text only
 * when it differs, so the cursor stays in place while the user types. The combo lists are copied
 * from the model once and are not refreshed later.
 */
#include "CForceCloseDlgWidget.h"

#include <functional>
#include <string>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QValidator>

#include "CGradientButton.h"
#include "CXTFlatComboBox.h"
#include "GbkText.h"

namespace {

// Refuses any text the model's edit would refuse.
class TextFilter : public QValidator {
 public:
  TextFilter(std::function<bool(const std::string&)> accepts, QObject* parent)
      : QValidator(parent), m_accepts(std::move(accepts)) {}
  State validate(QString& input, int&) const override {
    // There is no Intermediate answer, so a keystroke that leads to refused text is undone at
    // once. Text on the way to a complete value must therefore pass the test as well, or it could
    // not be typed.
    return m_accepts(ToGbk(input)) ? Acceptable : Invalid;
  }

 private:
  std::function<bool(const std::string&)> m_accepts;
};

CXTFlatComboBox* MakeBox(QWidget* parent, int id, const SortedComboList& list) {
  auto* box = new CXTFlatComboBox(parent);
  box->setObjectName(QString::number(id));
  box->setEditable(true);
  // With the default policy, Enter would add the typed text as a new item, and the row numbers
  // would no longer match the list copied from the model.
  box->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& entry : list.Entries()) box->addItem(FromGbk(entry));
  // Adding the first item to an empty combo box selects it; -1 undoes that, so the box starts with
  // no choice made.
  box->setCurrentIndex(-1);
  return box;
}

}  // namespace

CForceCloseDlgWidget::CForceCloseDlgWidget(CForceCloseDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setWindowTitle(FromGbk(CForceCloseDlg::kTitle));
  QPalette palette = this->palette();
  const int32_t back = CForceCloseDlg::kBackColor;
  // Red is the low byte, green the next and blue the third, so 0x00C0B0A0 would give red 0xA0,
  // green 0xB0 and blue 0xC0.
  palette.setColor(QPalette::Window, QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF));
  setPalette(palette);
  setAutoFillBackground(true);

  // Must come before the boxes are made, because MakeBox copies the lists' entries as they are at
  // that moment.
  m_model.OnInitDialog();
  m_pAccount = MakeBox(this, CForceCloseDlg::kAccountBox, m_model.m_accountList);
  m_pInstrument = MakeBox(this, CForceCloseDlg::kInstrumentBox, m_model.m_instrumentList);
  const char* const captions[CForceCloseDlg::RadioCount] = {"平多 ", "平空  ", "平仓", "平今 ", "平昨"};
  for (int i = 0; i < CForceCloseDlg::RadioCount; ++i) {
    const auto radio = static_cast<CForceCloseDlg::Radio>(i);
    m_radios[i] = new QRadioButton(FromGbk(captions[i]), this);
    m_radios[i]->setObjectName(QString::number(CForceCloseDlg::RadioId(radio)));
    // The model keeps each group exclusive.
    m_radios[i]->setAutoExclusive(false);
    connect(m_radios[i], &QRadioButton::clicked, this, [this, radio] { m_model.OnRadioClicked(radio); });
  }
  m_pVolume = new QLineEdit(this);
  m_pVolume->setObjectName(QString::number(CForceCloseDlg::kVolumeEdit));
  // setValidator does not take ownership, so the edit is made the validator's parent and frees it.
  m_pVolume->setValidator(new TextFilter(&CForceCloseDlg::IsVolumeText, m_pVolume));
  m_pUp = new QToolButton(this);
  m_pUp->setArrowType(Qt::UpArrow);
  m_pDown = new QToolButton(this);
  m_pDown->setArrowType(Qt::DownArrow);
  m_pPrice = new QLineEdit(this);
  m_pPrice->setObjectName(QString::number(CForceCloseDlg::kPriceEdit));
  m_pPrice->setValidator(new TextFilter(&CForceCloseDlg::IsPriceText, m_pPrice));
  m_pHedge = new QComboBox(this);
  m_pHedge->setObjectName(QString::number(CForceCloseDlg::kHedgeList));
  // The order of the two items matters: the index goes to the model as m_nHedgeSel, 0 for this one
  // and 1 for the next.
  m_pHedge->addItem(FromGbk("投机"));
  m_pHedge->addItem(FromGbk("套保"));
  m_pOrder = new CGradientButton(this);
  m_pOrder->setObjectName(QString::number(CForceCloseDlg::kOrderButton));
  m_pOrder->SetDrawMode(1);
  m_pOrder->SetText(CForceCloseDlg::kOrderCaption);
  // Push buttons in a dialog are auto-default otherwise, and Enter in a field could then click the
  // order button.
  m_pOrder->setAutoDefault(false);

  auto* grid = new QGridLayout(this);
  const char* const labels[] = {"账户: ", "合约: ", "方向: ", "类型: ", "数量: ", "价格:", "投保:"};
  for (int row = 0; row < 7; ++row) grid->addWidget(new QLabel(FromGbk(labels[row]), this), row, 0);
  grid->addWidget(m_pAccount, 0, 1, 1, 3);
  grid->addWidget(m_pInstrument, 1, 1, 1, 3);
  grid->addWidget(m_radios[CForceCloseDlg::CloseLong], 2, 1);
  grid->addWidget(m_radios[CForceCloseDlg::CloseShort], 2, 2);
  grid->addWidget(m_radios[CForceCloseDlg::Close], 3, 1);
  grid->addWidget(m_radios[CForceCloseDlg::CloseToday], 3, 2);
  grid->addWidget(m_radios[CForceCloseDlg::CloseYesterday], 3, 3);
  auto* volume = new QHBoxLayout();
  volume->setSpacing(0);
  volume->addWidget(m_pVolume);
  volume->addWidget(m_pUp);
  volume->addWidget(m_pDown);
  grid->addLayout(volume, 4, 1, 1, 3);
  grid->addWidget(m_pPrice, 5, 1, 1, 3);
  grid->addWidget(m_pHedge, 6, 1, 1, 3);
  grid->addWidget(m_pOrder, 7, 2, 1, 2);

  // textChanged covers typing as well as a pick from the list, so one connection is enough for the
  // account.
  connect(m_pAccount->lineEdit(), &QLineEdit::textChanged, this,
          [this](const QString& text) { m_model.m_strAccountText = ToGbk(text); });
  // The instrument box keeps the two apart: a pick reports its row through activated, while typing
  // reports its text through textEdited.
  connect(m_pInstrument, QOverload<int>::of(&QComboBox::activated), this,
          [this](int index) { m_model.OnInstrumentSelChange(index); });
  connect(m_pInstrument->lineEdit(), &QLineEdit::textEdited, this,
          [this](const QString& text) { m_model.OnInstrumentEditChange(ToGbk(text)); });
  // textEdited fires only for the user's edits, so the setText calls in Refresh do not come back
  // here, and the volume and price fields need no signal blocker there.
  connect(m_pVolume, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.SetVolumeText(ToGbk(text)); });
  connect(m_pPrice, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.SetPriceText(ToGbk(text)); });
  // The arrow pointing up raises the volume: the spinner's delta -1.
  connect(m_pUp, &QToolButton::clicked, this, [this] { m_model.OnVolumeDeltaPos(-1); });
  connect(m_pDown, &QToolButton::clicked, this, [this] { m_model.OnVolumeDeltaPos(1); });
  connect(m_pHedge, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          [this](int index) { m_model.m_nHedgeSel = index; });
  connect(m_pOrder, &QPushButton::clicked, this, [this] { m_model.OnOrderButton(); });

  // Puts the state left by OnInitDialog into the widgets; the handler set next takes over for
  // later changes.
  Refresh();
  m_model.SetChangeHandler([this] { Refresh(); });
}

// The handler captures this, so the model must not keep it once the window is gone.
CForceCloseDlgWidget::~CForceCloseDlgWidget() { m_model.SetChangeHandler(nullptr); }

void CForceCloseDlgWidget::Refresh() {
  for (int i = 0; i < CForceCloseDlg::RadioCount; ++i) {
    const QSignalBlocker block(m_radios[i]);
    const auto radio = static_cast<CForceCloseDlg::Radio>(i);
    m_radios[i]->setChecked(m_model.IsChecked(radio));
    m_radios[i]->setEnabled(m_model.IsEnabled(radio));
  }
  // The blocker silences the combo box, not the line edit inside it. setEditText therefore still
  // triggers the account's textChanged connection, which stores the text just taken from the
  // model.
  const QSignalBlocker blockAccount(m_pAccount);
  if (ToGbk(m_pAccount->currentText()) != m_model.m_strAccountText) m_pAccount->setEditText(FromGbk(m_model.m_strAccountText));
  const QSignalBlocker blockInstrument(m_pInstrument);
  if (ToGbk(m_pInstrument->currentText()) != m_model.m_strInstrumentText)
    m_pInstrument->setEditText(FromGbk(m_model.m_strInstrumentText));
  if (ToGbk(m_pVolume->text()) != m_model.GetVolumeText()) m_pVolume->setText(FromGbk(m_model.GetVolumeText()));
  if (ToGbk(m_pPrice->text()) != m_model.GetPriceText()) m_pPrice->setText(FromGbk(m_model.GetPriceText()));
  // currentIndexChanged also fires for changes made in code, so it is held back while the model's
  // own index is put in.
  const QSignalBlocker blockHedge(m_pHedge);
  m_pHedge->setCurrentIndex(m_model.m_nHedgeSel);
}

void CForceCloseDlgWidget::keyPressEvent(QKeyEvent* event) {
  // Both Enter keys end here with the model's OnOK and do not reach QDialog's default button
  // handling. Other keys, Esc among them, keep the dialog's usual behaviour.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    m_model.OnOK();
    return;
  }
  QDialog::keyPressEvent(event);
}
