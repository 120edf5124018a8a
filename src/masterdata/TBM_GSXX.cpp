/*
 * Edits the one company row through plain text boxes: load() fills them from a CompanyInfo, save()
 * builds a new CompanyInfo from them and writes it. In between, the supplier and customer boxes
 * change either by a pick, which comes back through receivePick, or by a typed code, which is
 * looked up when its box is left. The checks run on leaving a box share the m_checking flag, so
 * that a message shown by one does not start another. Closing works from the stored row, not from
 * the boxes.
 */
#include "masterdata/TBM_GSXX.h"

#include "app/Tform1.h"
#include "core/Log.h"
#include "core/ProgramFolder.h"
#include "data/Session.h"
#include "masterdata/CompanyInfo.h"
#include "ui/FileChooser.h"
#include "ui/Prompt.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
// Asked of the current session at each use, so the window holds no database reference of its own.
Database &db() {
    return Session::current().db();
}

// The main window's long-lived windows come first, findWindow second. The result is null when
// neither has the name or when the widget found is not a PickList, so callers have to test it.
PickList *pickList(const QString &name) {
    QWidget *w = Tform1::instance() ? Tform1::instance()->longLived(name) : nullptr;
    if (!w)
        w = PickList::findWindow(name);
    return qobject_cast<PickList *>(w);
}
}  // namespace

// The window is only the first parent: adding the box to a layout of a group box hands it over to
// that group box.
QLineEdit *TBM_GSXX::box(const QString &name, bool readOnly) {
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

TBM_GSXX::TBM_GSXX(QWidget *parent) : QWidget(parent) {
    setObjectName(u"TBM_GSXX"_s);
    setWindowTitle(u"公司信息"_s);
    auto *layout = new QVBoxLayout(this);

    auto *own = new QGroupBox(u"本单位"_s, this);
    auto *g1 = new QGridLayout(own);
    m_gsmc = box(u"GSMC"_s);
    m_dh = box(u"DH"_s);
    m_dz = box(u"DZ"_s);
    g1->addWidget(new QLabel(u"公司名称："_s, own), 0, 0);
    g1->addWidget(m_gsmc, 0, 1);
    g1->addWidget(new QLabel(u"电话："_s, own), 1, 0);
    g1->addWidget(m_dh, 1, 1);
    g1->addWidget(new QLabel(u"公司地址："_s, own), 2, 0);
    g1->addWidget(m_dz, 2, 1);
    layout->addWidget(own);

    auto *defaults = new QGroupBox(u"默认值"_s, this);
    auto *g2 = new QGridLayout(defaults);
    m_mrGhs = box(u"MR_GHS"_s);
    // Read-only, because the name follows from the code: it is filled by load(), a pick or
    // checkCode, not by typing.
    m_ghsmc = box(u"GHSMC"_s, true);
    m_mrKh = box(u"MR_KH"_s);
    m_khmc = box(u"KHMC"_s, true);
    m_log = box(u"Edit1"_s);
    m_bf = box(u"Edit2"_s);
    m_xjf = box(u"XJF"_s);
    auto button = [this, defaults](const QString &name, const QString &text) {
        auto *b = new QToolButton(defaults);
        b->setObjectName(name);
        b->setText(text);
        return b;
    };
    QToolButton *bitBtn3 = button(u"BitBtn3"_s, u"..."_s);
    QToolButton *bitBtn4 = button(u"BitBtn4"_s, u"..."_s);
    // The two picture buttons show the folder picture of the style.
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    QToolButton *image1 = button(u"Image1"_s, {});
    image1->setIcon(folderIcon);
    image1->setToolTip(u"（请从软件安装目录内选择！）"_s);
    QToolButton *image2 = button(u"Image2"_s, {});
    image2->setIcon(folderIcon);
    g2->addWidget(new QLabel(u"默认供货商："_s, defaults), 0, 0);
    g2->addWidget(m_mrGhs, 0, 1);
    g2->addWidget(bitBtn3, 0, 2);
    g2->addWidget(m_ghsmc, 0, 3);
    g2->addWidget(new QLabel(u"默认客户："_s, defaults), 1, 0);
    g2->addWidget(m_mrKh, 1, 1);
    g2->addWidget(bitBtn4, 1, 2);
    g2->addWidget(m_khmc, 1, 3);
    g2->addWidget(new QLabel(u"背景图文件："_s, defaults), 2, 0);
    g2->addWidget(m_log, 2, 1, 1, 2);
    g2->addWidget(image1, 2, 3, Qt::AlignLeft);
    auto *hint = new QLabel(u"（请从软件安装目录内选择！）"_s, defaults);
    g2->addWidget(hint, 3, 1, 1, 3);
    g2->addWidget(new QLabel(u"备份位置："_s, defaults), 4, 0);
    g2->addWidget(m_bf, 4, 1, 1, 2);
    g2->addWidget(image2, 4, 3, Qt::AlignLeft);
    m_xjf->setMaximumWidth(90);
    auto *rate = new QHBoxLayout;
    rate->addWidget(new QLabel(u"消费"_s, defaults));
    rate->addWidget(m_xjf);
    rate->addWidget(new QLabel(u"元，积一分"_s, defaults));
    rate->addStretch();
    g2->addLayout(rate, 5, 0, 1, 4);
    layout->addWidget(defaults);

    auto *buttons = new QHBoxLayout;
    auto *bitBtn1 = new QPushButton(u" 保 存"_s, this);
    bitBtn1->setObjectName(u"BitBtn1"_s);
    bitBtn1->setAutoDefault(false);
    auto *bitBtn2 = new QPushButton(u" 退 出"_s, this);
    bitBtn2->setObjectName(u"BitBtn2"_s);
    bitBtn2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(bitBtn1);
    buttons->addWidget(bitBtn2);
    layout->addLayout(buttons);

    // Enter and Tab go through the boxes and buttons as they stand, top to bottom.
    const QList<QWidget *> order{m_gsmc, m_dh,    m_dz,    m_mrGhs, bitBtn3, m_ghsmc,
                                 m_mrKh, bitBtn4, m_khmc,  m_log,   image1,  m_bf,
                                 image2, m_xjf,   bitBtn1, bitBtn2};
    // Starts at 1 because a step links a widget to the one before it: 16 widgets give 15 links. A
    // widget added to the window belongs in this list, or it gets neither its place in the order
    // nor the Enter handling.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    for (QWidget *w : order)
        w->installEventFilter(this);  // Enter moves on from the buttons as well
    // Focus given to the window as a whole lands in the company name box.
    setFocusProxy(m_gsmc);

    connect(bitBtn1, &QPushButton::clicked, this, [this] { save(); });
    connect(bitBtn2, &QPushButton::clicked, this, &QWidget::close);
    connect(bitBtn3, &QToolButton::clicked, this, &TBM_GSXX::pickSupplier);
    connect(bitBtn4, &QToolButton::clicked, this, &TBM_GSXX::pickCustomer);
    connect(image1, &QToolButton::clicked, this, &TBM_GSXX::chooseBackground);
    connect(image2, &QToolButton::clicked, this, &TBM_GSXX::chooseBackupFolder);
    // editingFinished comes from user input, not from setText, so load() and receivePick can fill
    // the boxes without setting off these checks.
    connect(m_mrKh, &QLineEdit::editingFinished, this, &TBM_GSXX::checkCustomerCode);
    connect(m_mrGhs, &QLineEdit::editingFinished, this, &TBM_GSXX::checkSupplierCode);
    connect(m_xjf, &QLineEdit::editingFinished, this, &TBM_GSXX::checkPointsRate);
    auto *analysis = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12), this);
    connect(analysis, &QShortcut::activated, this, [] {
        // Without a main window, or when it has no window of that name, the shortcut does nothing.
        if (Tform1 *main = Tform1::instance())
            if (QWidget *w = main->longLived(u"TSQL_YJ"_s)) {
                w->show();
                w->raise();
            }
    });

    load();
    // Only the width has a minimum; the 0 leaves the height to the layout. A hint of 480 x 390
    // becomes 560 x 390.
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
}

TBM_GSXX::~TBM_GSXX() = default;

// A failed read returns before the first setText, so the boxes keep what they had. During
// construction that means empty boxes, and save() then refuses, since an empty points rate is not
// an integer.
void TBM_GSXX::load() {
    CompanyInfo c;
    try {
        c = CompanyInfo::load(db());
    } catch (const DbError &e) {
        qCWarning(lcDb) << "company row not read:" << e.message();
        Prompt::warning(e.message());
        return;
    }
    m_gsmc->setText(c.gsmc);
    m_dh->setText(c.dh);
    m_dz->setText(c.dz);
    m_mrGhs->setText(c.mrGhs);
    m_ghsmc->setText(c.mrGhsmc);
    m_mrKh->setText(c.mrKh);
    m_khmc->setText(c.mrKhmc);
    m_log->setText(c.log);
    m_bf->setText(c.bf);
    // hasXjf tells a missing rate from a rate of 0: the first leaves the box empty, the second
    // shows "0".
    m_xjf->setText(c.hasXjf ? QString::number(c.xjf) : QString());
}

// Code and name are set together, so the pair stays consistent. A list name other than these two
// is ignored.
void TBM_GSXX::receivePick(const QString &listName, const QVariantMap &row) {
    if (listName == u"Txzghs"_s) {
        m_mrGhs->setText(row.value(u"bm"_s).toString());
        m_ghsmc->setText(row.value(u"mc"_s).toString());
    } else if (listName == u"Txzkh"_s) {
        m_mrKh->setText(row.value(u"bm"_s).toString());
        m_khmc->setText(row.value(u"mc"_s).toString());
    }
}

// The tag is "TGSXX", not the object name "TBM_GSXX"; keep the two apart when renaming. The choice
// arrives later through receivePick, and nothing happens if the list is not found.
void TBM_GSXX::pickSupplier() {
    if (PickList *list = pickList(u"Txzghs"_s))
        list->openFor(u"TGSXX"_s);
}

void TBM_GSXX::pickCustomer() {
    if (PickList *list = pickList(u"Txzkh"_s))
        list->openFor(u"TGSXX"_s);
}

// Looks the typed code up and brings both boxes in line with the stored row. m_checking stays set
// until the end, because a message or a setFocus moves the focus and can raise editingFinished
// again. An empty code is not looked up, and after a database error both boxes stay as they were.
void TBM_GSXX::checkCode(QLineEdit *code, QLineEdit *name, const QString &sql) {
    if (m_checking || code->text().isEmpty())
        return;
    m_checking = true;
    try {
        QSqlQuery q = db().query(sql, {code->text()});
        if (q.next()) {
            // The code as stored, so the documents made with it name the party by its key.
            const QString stored = q.value(u"bm"_s).toString();
            // With a stored code "K01", typing "k01" finds the row and the box is corrected to
            // "K01".
            if (code->text() != stored)
                code->setText(stored);
            name->setText(q.value(u"mc"_s).toString());
        } else {
            // Both boxes are emptied before the message appears, so the unknown code is already
            // gone when the focus returns to the box.
            code->clear();
            name->clear();
            Prompt::info(u"您所输入的编码不存在！"_s);
            code->setFocus();
        }
    } catch (const DbError &e) {
        qCWarning(lcDb) << "default party not looked up:" << e.message();
        Prompt::warning(e.message());
    }
    m_checking = false;
}

void TBM_GSXX::checkCustomerCode() {
    checkCode(m_mrKh, m_khmc,
              u"select * from bm_kh where "_s + db().dialect().caselessEquals(u"bm"_s));
}

void TBM_GSXX::checkSupplierCode() {
    checkCode(m_mrGhs, m_ghsmc,
              u"select * from bm_ghs where "_s + db().dialect().caselessEquals(u"bm"_s));
}

// Text that parsePointsRate refuses, such as "abc", is replaced by "1" before the message. The
// flag is set first, since the message takes the focus from the box and would otherwise start the
// check again.
void TBM_GSXX::checkPointsRate() {
    if (m_checking || CompanyInfo::parsePointsRate(m_xjf->text()))
        return;
    m_checking = true;
    m_xjf->setText(u"1"_s);
    Prompt::info(u"“消费多少元积一分”请输入0至10000之间的整数！"_s);
    m_xjf->setFocus();
    m_checking = false;
}

void TBM_GSXX::chooseBackground() {
    const QString file = FileChooser::open(this, u"背景图文件"_s, ProgramFolder::path(),
                                           u"图片文件 (*.jpg *.jpeg *.bmp *.png)"_s);
    // Only the file name is kept: a chosen bg.png is stored without its folder, and closeEvent
    // resolves it through ProgramFolder::file. A cancelled choice leaves the box as it was.
    if (!file.isEmpty())
        m_log->setText(QFileInfo(file).fileName());
}

void TBM_GSXX::chooseBackupFolder() {
    // The dialog is given the folder now in the box. A choice goes through
    // CompanyInfo::backupFolder before it is shown; cancelling changes nothing.
    const QString folder = FileChooser::folder(this, u"请指定存放位置"_s, m_bf->text());
    if (!folder.isEmpty())
        m_bf->setText(CompanyInfo::backupFolder(folder));
}

bool TBM_GSXX::save() {
    CompanyInfo c;
    bool ok = false;
    // Converted before anything is written, so a bad rate leaves the stored row untouched. " 5 "
    // passes as 5; an empty box or "1.5" ends here with the message and false.
    c.xjf = m_xjf->text().trimmed().toInt(&ok);
    if (!ok) {
        Prompt::error(u"“%1”不是有效的整数！"_s.arg(m_xjf->text()));
        return false;
    }
    c.gsmc = m_gsmc->text();
    c.dz = m_dz->text();
    c.dh = m_dh->text();
    c.mrGhs = m_mrGhs->text();
    c.mrGhsmc = m_ghsmc->text();
    c.mrKh = m_mrKh->text();
    c.mrKhmc = m_khmc->text();
    c.log = m_log->text();
    c.bf = m_bf->text();
    try {
        c.save(db());
    } catch (const DbError &e) {
        qCWarning(lcDb) << "company row not saved:" << e.message();
        Prompt::warning(e.message());
        return false;
    }
    Prompt::info(u"保存成功！    "_s);
    return true;
}

// Reads the picture name from the stored row, so a name typed but not saved is not checked. If the
// read fails, picture stays empty and no picture message follows.
void TBM_GSXX::closeEvent(QCloseEvent *event) {
    QString picture;
    try {
        picture = CompanyInfo::load(db()).log;
    } catch (const DbError &e) {
        // Closing goes on; only the picture check is left out.
        qCWarning(lcDb) << "company picture not read:" << e.message();
    }
    // No picture chosen is no fault: the main window shows image.jpg. A picture named that
    // cannot be read is said.
    const QString path = picture.trimmed().isEmpty() ? QString() : ProgramFolder::file(picture);
    // isFile() rules out a missing file or a folder, and canRead() then looks at whether the
    // content seems to be a supported image, without decoding it in full. An empty path counts as
    // fine.
    const bool unreadable =
        !path.isEmpty() && !(QFileInfo(path).isFile() && QImageReader(path).canRead());
    // Refreshed before the message below, so the main window is up to date while the operator
    // reads it.
    if (Tform1 *main = Tform1::instance())
        main->refreshCompany();  // the picture (or image.jpg) and the company name
    if (unreadable)
        Prompt::info(u"背景图片路径不正确  "_s, Prompt::defaultCaption(), this);
    event->accept();
}

// Turns Enter on the main keys or the keypad into a step to the next widget. Returning true keeps
// the key from the widget, so a line edit does not raise editingFinished by Enter itself; the loss
// of focus raises it, and the checks still run. Other events go on to the base class.
bool TBM_GSXX::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // From the box that took the key, whether or not the window is active yet.
            if (auto *w = qobject_cast<QWidget *>(watched))
                w->setFocus(Qt::TabFocusReason);
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qimora
