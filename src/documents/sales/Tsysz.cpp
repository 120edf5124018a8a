/*
 * Builds the till settings dialog in code, fills it from a TillSettings and turns the controls
 * back into one on demand. collect() is the single gate: save() writes what it returns and
 * testPrint() prints with it, so neither goes on with input that fails a check. The constructor
 * creates and connects the controls and installs the Enter filter before showSettings() fills
 * them. Two combo boxes carry their meaning in the item index, which showSettings() and collect()
 * must read alike.
 */
#include "documents/sales/Tsysz.h"

#include "documents/framework/LineDocumentWindow.h"
#include "documents/offline/Outbox.h"
#include "documents/sales/TillPrinter.h"
#include "ui/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
// The control with its name in a row of the form, after its label (a check box: no label).
template <typename Control>
Control *addRow(QFormLayout *form, Control *control, const QString &name,
                const QString &label = {}) {
    control->setObjectName(name);
    form->addRow(label, control);
    // Returned with its own type, so a member pointer can be set in the same statement without a
    // cast.
    return control;
}
}  // namespace

Tsysz::Tsysz(Database &db, QWidget *parent) : QDialog(parent), m_db(db) {
    setObjectName(u"Tsysz"_s);
    setWindowTitle(u"收银设置"_s);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    auto *portRow = new QHBoxLayout;
    m_port = new QLineEdit(this);
    m_port->setObjectName(u"DK"_s);
    m_port->setToolTip(u"LPT1、/dev/usb/lp0、cups:队列名 或 tcp:地址:9100"_s);
    auto *test = new QPushButton(u"测试打印"_s, this);
    test->setObjectName(u"CSDY"_s);
    // Push buttons in a dialog are auto-default in Qt and would react to Enter. Enter is kept for
    // moving between the fields, so the three buttons switch this off.
    test->setAutoDefault(false);
    portRow->addWidget(m_port, 1);
    portRow->addWidget(test);
    form->addRow(u"小票打印端口："_s, portRow);

    m_width = addRow(form, new QComboBox(this), u"XPKD"_s, u"小票格式："_s);
    // The items stand in the order of ReceiptWidth, because showSettings() and collect() cast
    // between index and enumeration: 0 is the layout file, 1 is 58 mm, 2 is 80 mm.
    m_width->addItems({u"小票格式文件 xpjlt.piv"_s, u"58毫米纸（32列）"_s, u"80毫米纸（48列）"_s});
    m_receipt = addRow(form, new QCheckBox(u"审核通过后打印小票"_s, this), u"XPDY"_s);
    m_cut = addRow(form, new QCheckBox(u"打印前初始化打印机，打印后走纸切纸"_s, this), u"QDQD"_s);
    m_drawer = addRow(form, new QCheckBox(u"现金销售审核通过时打开钱箱"_s, this), u"QX"_s);

    m_prefix = addRow(form, new QCheckBox(u"快捷选择可输入“数量*条码”"_s, this), u"SLCM"_s);
    m_merge =
        addRow(form, new QCheckBox(u"重复扫描同一商品时合并到上一行的数量"_s, this), u"HBSM"_s);
    m_key = addRow(form, new QKeySequenceEdit(this), u"SLJ"_s, u"快捷选择与数量切换键："_s);

    m_scale = addRow(form, new QCheckBox(u"识别电子秤条码"_s, this), u"CZTM"_s);
    m_flags = addRow(form, new QLineEdit(this), u"CZBZ"_s, u"秤码标志："_s);
    m_flags->setToolTip(u"例如 20-29 或 21,22,28"_s);
    m_lengths = addRow(form, new QLineEdit(this), u"CZCD"_s, u"标志,编码,数值位数："_s);
    m_lengths->setToolTip(u"标志位数,商品编码位数,重量或金额位数，合计12位，例如 2,5,5"_s);
    m_value = addRow(form, new QComboBox(this), u"CZLX"_s, u"秤码数值："_s);
    // Index 1 means price and 0 weight, here as in showSettings() and collect().
    m_value->addItems({u"重量（克）"_s, u"金额（分）"_s});

    m_ask = addRow(form, new QCheckBox(u"默认客户未收款时先询问是否记入欠款"_s, this), u"QKXW"_s);
    m_big = addRow(form, new QCheckBox(u"大字显示应收、实收、找零"_s, this), u"DXS"_s);
    m_held = addRow(form, new QCheckBox(u"挂单（F8）与取单（F9）"_s, this), u"GDQD"_s);

    // Selling while the shop server is out of reach (a till on a server).
    m_offline = addRow(form, new QCheckBox(u"服务器连接中断时继续离线销售"_s, this), u"LXXS"_s);
    m_series = addRow(form, new QLineEdit(this), u"LXXL"_s, u"离线单号序列："_s);
    m_series->setMaxLength(3);
    m_series->setPlaceholderText(u"自动"_s);
    m_series->setToolTip(u"1至3位字母或数字，每台收银机各不相同；空着由本机自动生成"_s);
    m_refresh = addRow(form, new QSpinBox(this), u"LXSX"_s, u"本地资料更新间隔（分钟）："_s);
    // One minute to one day. The spin box keeps its value in this range, so collect() needs no
    // check of its own; a stored 0 would show as 1.
    m_refresh->setRange(1, 1440);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *saveButton = new QPushButton(u"保存[&S]"_s, this);
    saveButton->setObjectName(u"SpeedButton1"_s);
    saveButton->setAutoDefault(false);
    auto *quit = new QPushButton(u"退出[&E]"_s, this);
    quit->setObjectName(u"SpeedButton5"_s);
    quit->setAutoDefault(false);
    buttons->addWidget(saveButton);
    buttons->addWidget(quit);
    layout->addLayout(buttons);

    connect(test, &QPushButton::clicked, this, [this] { testPrint(); });
    connect(saveButton, &QPushButton::clicked, this, [this] {
        // A failed save() has already told the reason and leaves the dialog open with its entries.
        if (save())
            accept();
    });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_scale, &QCheckBox::toggled, this, [this](bool on) {
        m_flags->setEnabled(on);
        m_lengths->setEnabled(on);
        m_value->setEnabled(on);
    });

    // Enter moves on, as in every window of the program.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QCheckBox *>(w) ||
            qobject_cast<QComboBox *>(w) || qobject_cast<QSpinBox *>(w))
            w->installEventFilter(this);

    showSettings(TillSettings::read());
}

Tsysz::~Tsysz() = default;

void Tsysz::showSettings(const TillSettings &s) {
    m_port->setText(s.port);
    m_width->setCurrentIndex(int(s.receiptWidth));
    m_cut->setChecked(s.initAndCut);
    m_drawer->setChecked(s.drawer);
    m_receipt->setChecked(s.receiptOnApproval);
    m_prefix->setChecked(s.quantityPrefix);
    m_merge->setChecked(s.mergeRepeats);
    m_key->setKeySequence(QKeySequence::fromString(s.quantityKey));
    m_scale->setChecked(s.scaleLabels);
    m_flags->setText(ScaleLayout::flagsText(s.scale.flags));
    m_lengths->setText(TillSettings::lengthsText(s.scale));
    m_value->setCurrentIndex(s.scale.value == ScaleLayout::Value::Price ? 1 : 0);
    // Set directly because toggled() comes only with a change: a new check box starts unticked, so
    // with scaleLabels false the setChecked() above emits nothing and these fields would stay
    // enabled.
    m_flags->setEnabled(s.scaleLabels);
    m_lengths->setEnabled(s.scaleLabels);
    m_value->setEnabled(s.scaleLabels);
    m_ask->setChecked(s.askWalkInDebt);
    m_big->setChecked(s.bigDisplay);
    m_held->setChecked(s.heldSales);
    m_offline->setChecked(s.offlineSelling);
    m_series->setText(s.offlineSeries);
    m_refresh->setValue(s.refreshMinutes);
}

bool Tsysz::collect(TillSettings *out, QString *why) const {
    // Work goes on in a local value that starts from the file; *out is written only after the last
    // check has passed.
    TillSettings s = TillSettings::read();
    // An empty port falls back to LPT1 and an empty key further down to F4, the defaults of
    // TillSettings.
    s.port = m_port->text().trimmed().isEmpty() ? u"LPT1"_s : m_port->text().trimmed();
    // A combo box without a selection gives -1, which the clamp turns into 0, the layout file.
    s.receiptWidth = TillSettings::ReceiptWidth(std::clamp(m_width->currentIndex(), 0, 2));
    s.initAndCut = m_cut->isChecked();
    s.drawer = m_drawer->isChecked();
    s.receiptOnApproval = m_receipt->isChecked();
    s.quantityPrefix = m_prefix->isChecked();
    s.mergeRepeats = m_merge->isChecked();
    const QString key = m_key->keySequence().toString();
    s.quantityKey = key.isEmpty() ? u"F4"_s : key;
    s.scaleLabels = m_scale->isChecked();
    // The lengths come first, because the flags below are measured against the flag length just
    // parsed.
    if (!TillSettings::parseLengths(m_lengths->text(), &s.scale)) {
        *why = u"秤码的位数应为“标志,编码,数值”三个数，合计12位，例如 2,5,5"_s;
        return false;
    }
    const QStringList flags = ScaleLayout::parseFlags(m_flags->text());
    // TillSettings::from() silently drops a flag of the wrong length; here the user is told which
    // one it is. With lengths 2,5,5 the flag 211 is refused.
    for (const QString &f : flags) {
        if (f.size() != s.scale.flagLength) {
            *why = u"秤码标志 %1 的位数与标志位数 %2 不符"_s.arg(f).arg(s.scale.flagLength);
            return false;
        }
    }
    if (flags.isEmpty()) {
        *why = u"请输入秤码标志，例如 20-29"_s;
        return false;
    }
    s.scale.flags = flags;
    s.scale.value =
        m_value->currentIndex() == 1 ? ScaleLayout::Value::Price : ScaleLayout::Value::Weight;
    s.askWalkInDebt = m_ask->isChecked();
    s.bigDisplay = m_big->isChecked();
    s.heldSales = m_held->isChecked();
    s.offlineSelling = m_offline->isChecked();
    s.offlineSeries = m_series->text().trimmed();
    // An empty series skips the check, as it stands for the automatic one.
    if (!s.offlineSeries.isEmpty() && !Outbox::isSeries(s.offlineSeries)) {
        *why = u"离线单号序列应为1至3位字母或数字"_s;
        return false;
    }
    s.refreshMinutes = m_refresh->value();
    *out = s;
    return true;
}

bool Tsysz::save() {
    TillSettings s;
    QString why;
    // Bad input is told as a notice and a failed write as an error. True is returned only once the
    // settings are saved, and the save button then closes the dialog.
    if (!collect(&s, &why)) {
        Prompt::info(why);
        return false;
    }
    if (!s.write(&why)) {
        Prompt::error(u"保存失败！"_s + why);
        return false;
    }
    LineDocumentWindow::showSuccess(u"保存成功！"_s);
    return true;
}

bool Tsysz::testPrint() {
    TillSettings s;
    QString why;
    if (!collect(&s, &why)) {
        Prompt::info(why);
        return false;
    }
    // The page uses the settings on the screen, saved or not, so a port can be tried before it is
    // kept.
    if (!ReceiptPrinter::send(TillPrinter::testPage(s, TillPrinter::currentExtras(m_db)), s.port,
                              &why)) {
        Prompt::error(why);
        return false;
    }
    Prompt::plain(u"打印成功"_s);
    return true;
}

bool Tsysz::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            // The key is consumed here, so the field and the dialog do not act on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qimora
