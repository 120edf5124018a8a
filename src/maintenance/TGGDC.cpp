/*
 * Lets the operator pick a folder, a direction and a file format, then hands the whole job to
 * exportAll or importAll of TableTransfer. The radio buttons are the only record of the choice;
 * transfer reads them when the start button is pressed, after checking the operator's right.
 * TableTransfer reports back in two ways: a callback moves the progress displays, and the returned
 * text is the reason of a failure, empty on success. The folder is loaded in the constructor and
 * saved in done.
 */
#include "maintenance/TGGDC.h"

#include "data/Rights.h"
#include "core/Settings.h"
#include "data/Session.h"
#include "maintenance/MaintenanceLog.h"
#include "ui/FileChooser.h"
#include "ui/Prompt.h"
#include "ui/Tformspzx.h"
#include "ui/WaitCursor.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
Database &db() {
    return Session::current().db();
}
}  // namespace

TGGDC::TGGDC(QWidget *parent) : QDialog(parent) {
    setObjectName(u"GGDC"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(u"数据导入导出"_s);

    auto *folderLabel = new QLabel(u"文件存放位置："_s, this);
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(u"LabeledEdit1"_s);
    m_folder->setMaxLength(255);
    folderLabel->setBuddy(m_folder);
    auto *image = new QToolButton(this);
    image->setObjectName(u"Image1"_s);
    image->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    image->setToolTip(u"选择文件夹"_s);

    auto radio = [this](const QString &name, const QString &caption) {
        auto *r = new QRadioButton(caption, this);
        r->setObjectName(name);
        return r;
    };
    auto *group1 = new QGroupBox(u"导入导出选择"_s, this);
    group1->setObjectName(u"RadioGroup1"_s);
    m_append = radio(u"RadioGroup1_0"_s, u"导入添加"_s);
    m_replace = radio(u"RadioGroup1_1"_s, u"导入替换"_s);
    m_export = radio(u"RadioGroup1_2"_s, u"导出"_s);
    auto *g1 = new QVBoxLayout(group1);
    // Radio buttons exclude one another among siblings of one parent. Moving them into their own
    // boxes makes two independent groups; left under the dialog, all five would form one, and
    // checking Dat below would uncheck the export choice. The initial choices are therefore set
    // only after the move.
    for (QRadioButton *r : {m_append, m_replace, m_export}) {
        r->setParent(group1);
        g1->addWidget(r);
    }
    m_export->setChecked(true);
    auto *group2 = new QGroupBox(u"文件类型"_s, this);
    group2->setObjectName(u"RadioGroup2"_s);
    m_excel = radio(u"RadioGroup2_0"_s, u"Excel"_s);
    m_dat = radio(u"RadioGroup2_1"_s, u"Dat"_s);
    auto *g2 = new QVBoxLayout(group2);
    for (QRadioButton *r : {m_excel, m_dat}) {
        r->setParent(group2);
        g2->addWidget(r);
    }
    g2->addStretch();
    m_dat->setChecked(true);

    auto *start = new QPushButton(u"开始"_s, this);
    start->setObjectName(u"SpeedButton1"_s);
    start->setMinimumSize(96, 32);
    auto *quit = new QPushButton(u"退出"_s, this);
    quit->setObjectName(u"SpeedButton2"_s);
    quit->setMinimumSize(96, 32);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"ProgressBar1"_s);
    // A range of 0 to 1 at value 0 shows an empty bar; 0 to 0 would show Qt's moving busy
    // indicator.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(image);
    auto *groups = new QHBoxLayout;
    groups->addWidget(group1, 1);
    groups->addWidget(group2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(folderLabel);
    layout->addLayout(folderRow);
    layout->addLayout(groups);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));

    m_folder->setText(Settings().transferFolder().left(255));

    // Runs once for the object, not at each opening, because closing only hides the dialog. A
    // database error is logged and the window still opens.
    try {
        TableTransfer::clearSelectionMarks(db());
    } catch (const DbError &e) {
        qCWarning(lcMaintenance) << "gg_xtb selection marks:" << e.message();
    }

    // Enter moves on from the folder box, the folder button and the choices; it presses only a
    // button that has the focus, so it never starts an import by surprise.
    for (QWidget *w : std::initializer_list<QWidget *>{m_folder, image, m_append, m_replace,
                                                       m_export, m_excel, m_dat})
        w->installEventFilter(this);
    connect(image, &QToolButton::clicked, this, &TGGDC::chooseFolder);
    connect(start, &QPushButton::clicked, this, &TGGDC::transfer);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

// A spontaneous event comes from the window system, for example when a minimized window is
// restored, and leaves the position alone. A show made by the program centres the dialog again on
// the part of the screen free of task bars.
void TGGDC::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        if (const QScreen *s = screen())
            move(s->availableGeometry().center() - rect().center());
}

// Returning true consumes the key. Passed on from the folder box, Enter would reach QDialog, which
// presses its default button, and push buttons in a dialog can become that by themselves. On the
// folder button Enter also just moves on; Space or a click opens the chooser.
bool TGGDC::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The exit button, Esc and the title bar's close button all arrive here through reject, so the
// folder is stored whichever way the window is closed. The base call comes last and hides the
// dialog whether or not the settings could be written.
void TGGDC::done(int result) {
    Settings settings;
    settings.setTransferFolder(m_folder->text());
    settings.save();  // a failure is logged
    QDialog::done(result);
}

void TGGDC::chooseFolder() {
    const QString chosen = FileChooser::folder(this, u"我的电脑"_s, m_folder->text());
    if (!chosen.isEmpty())
        m_folder->setText(QDir::toNativeSeparators(chosen).left(255));
}

// The right is read again at each press. If it cannot be read the transfer does not start, just as
// when it is missing.
void TGGDC::transfer() {
    try {
        if (!Rights::mayUse(db(), Session::current().operatorCode(), u"XT_DRDC"_s)) {
            Prompt::warning(Rights::importExportRefusal(), u"提示："_s, this);
            return;
        }
    } catch (const DbError &e) {
        qCWarning(lcMaintenance) << "rights not read:" << e.message();
        Prompt::warning(u"读取失败！\n"_s + e.message(), u"提示："_s, this);
        return;
    }
    using namespace TableTransfer;
    const Format format = m_excel->isChecked() ? Format::Excel : Format::Dat;
    const bool exporting = m_export->isChecked();
    const QString folder = m_folder->text();

    // Shown with show, which returns at once; a modal exec would hold up the transfer until the
    // window was closed.
    Tformspzx window(this);
    window.show();
    // Tables are numbered from 1. With table 3 of 40, the bar stands at 3 in the range 1 to 40 and
    // the window at 2 of 40. A count of 0 still gives the valid range 1 to 1. The explicit repaint
    // draws the bar immediately, without waiting for control to return to the event loop.
    auto progress = [&](int number, int count) {
        m_progress->setRange(1, qMax(1, count));
        m_progress->setValue(number);
        m_progress->repaint();
        // The progress window counts the tables done, so it closes after the last one.
        window.setMaximum(count);
        window.setPosition(number - 1);
    };
    QString failure;
    {
        WaitCursor wait;
        // With export unchecked this is an import, and anything but the replace choice appends.
        failure = exporting
                      ? exportAll(db(), folder, format, progress)
                      : importAll(db(), folder, format,
                                  m_replace->isChecked() ? Mode::Replace : Mode::Append, progress);
    }
    window.close();
    m_progress->setValue(m_progress->minimum());
    m_progress->setRange(0, 1);
    m_progress->setValue(0);

    const QString caption = u"提示："_s;
    if (failure.isEmpty()) {
        Prompt::info(exporting ? u"导出成功！"_s : u"导入成功！"_s, caption);
        return;
    }
    qCWarning(lcMaintenance) << (exporting ? "export failed:" : "import failed:") << failure;
    Prompt::warning((exporting ? u"导出失败！原因："_s : u"导入失败！原因："_s) + failure, caption);
}

}  // namespace qimora
