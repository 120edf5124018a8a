/*
 * Gives the operator a box for a statement and a box that collects the answers, with SqlTool doing
 * the actual work. Enter in the upper box and the run button both lead to runStatement, which
 * checks the right, runs the text and turns the outcome into added lines or a message. Opening and
 * saving work on the statement box only and share m_file, the name that later saves write to
 * without asking.
 */
#include "maintenance/TSQL_YJ.h"

#include "core/Gbk.h"
#include "core/ProgramFolder.h"
#include "data/Session.h"
#include "maintenance/MaintenanceLog.h"
#include "maintenance/SqlTool.h"
#include "ui/FileChooser.h"
#include "ui/Prompt.h"
#include "ui/WaitCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStringDecoder>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
const QString kFilter = u"文本文件 (*.txt)"_s;
const QString kCaption = u"提示："_s;

// A statement file as written by this program (UTF-8) or by an older one (GBK).
QString decodeText(const QByteArray &bytes) {
    // UTF-8 is tried first because its strict byte patterns expose text in another encoding, while
    // many UTF-8 bytes would also pass as GBK pairs. For example, the GBK bytes D6 D0 fail: D6
    // opens a two-byte sequence, but D0 cannot continue one. The error flag is meaningful only
    // after decode has run. Plain ASCII reads the same either way.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? Gbk::decode(bytes) : text;
}
}  // namespace

TSQL_YJ::TSQL_YJ(QWidget *parent) : QDialog(parent) {
    setObjectName(u"SQL_YJ"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(u"数据分析工具"_s);

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_statement = new QPlainTextEdit(this);
    m_statement->setObjectName(u"Memo1"_s);
    m_statement->setFont(fixed);
    m_statement->setTabChangesFocus(true);
    m_result = new QPlainTextEdit(this);
    m_result->setObjectName(u"Memo2"_s);
    m_result->setFont(fixed);
    // Query answers are fixed-width tables; wrapped lines would break their columns, as would a
    // proportional font.
    m_result->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(u"Splitter1"_s);
    splitter->addWidget(m_statement);
    splitter->addWidget(m_result);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);

    auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setMinimumSize(84, 30);
        return b;
    };
    QPushButton *open = button(u"BitBtn1"_s, u"打 开"_s);
    QPushButton *save = button(u"BitBtn2"_s, u"保 存"_s);
    QPushButton *clear = button(u"BitBtn4"_s, u"删 除"_s);
    QPushButton *quit = button(u"BitBtn5"_s, u"退 出"_s);
    QPushButton *run = button(u"BitBtn3"_s, u"执 行"_s);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {open, save, clear, quit})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(run);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(760, 540);

    m_statement->installEventFilter(this);
    connect(open, &QPushButton::clicked, this, &TSQL_YJ::openFile);
    connect(save, &QPushButton::clicked, this, &TSQL_YJ::saveFile);
    connect(run, &QPushButton::clicked, this, &TSQL_YJ::runStatement);
    connect(clear, &QPushButton::clicked, this, &TSQL_YJ::clearFocusedText);
    connect(quit, &QPushButton::clicked, this, &QDialog::hide);
}

void TSQL_YJ::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        if (const QScreen *s = screen())
            move(s->availableGeometry().center() - rect().center());
}

// Modifiers are not looked at, so Shift+Enter runs the text too, and the key never adds a line
// break. A statement of several lines comes in by pasting or from a file.
bool TSQL_YJ::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_statement && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runStatement();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The whole text of the box runs, whatever part is selected. Blank text returns silently, before
// the right is checked; the right is checked again at each run, since the hidden dialog can be
// shown later in the session.
void TSQL_YJ::runStatement() {
    const QString text = m_statement->toPlainText();
    if (text.trimmed().isEmpty())
        return;
    Session &session = Session::current();
    if (!SqlTool::mayUse(session.db(), session.operatorCode())) {
        Prompt::warning(u"您没有使用数据分析工具的权限！"_s, kCaption);
        return;
    }
    // Declared outside the block so that the result survives while the wait cursor object ends
    // before any message appears.
    SqlTool::Result r;
    {
        WaitCursor wait;
        r = SqlTool::run(session.db(), text);
    }
    switch (r.outcome) {
        case SqlTool::Result::Appended:
            m_result->setPlainText(SqlTool::appended(m_result->toPlainText(), r.block));
            // setPlainText puts the view back at the top, so the box is scrolled down to show the
            // newest block.
            m_result->verticalScrollBar()->setValue(m_result->verticalScrollBar()->maximum());
            break;
        case SqlTool::Result::NoRows:
            Prompt::info(u"无符合条件的数据！"_s, kCaption);
            break;
        case SqlTool::Result::Changed:
            Prompt::info(u"操作成功！"_s, kCaption);
            break;
        case SqlTool::Result::Failed:
            qCWarning(lcMaintenance) << "analysis statement failed:" << r.error;
            // The engine's reason stays in the log; a text the tool refuses says why.
            Prompt::info(r.refused ? u"命令有误！\n"_s + r.error : u"命令有误！"_s, kCaption);
            break;
    }
}

void TSQL_YJ::openFile() {
    const QString name = FileChooser::open(this, u"打开"_s, ProgramFolder::path(), kFilter);
    if (name.isEmpty())
        return;
    QFile in(name);
    if (!in.open(QIODevice::ReadOnly)) {
        Prompt::error(
            u"无法打开文件 %1：%2"_s.arg(QDir::toNativeSeparators(name), in.errorString()));
        return;
    }
    m_statement->setPlainText(decodeText(in.readAll()));
    // Set only after the file was opened and read into the box; a file that cannot be opened
    // leaves both the text and the save target as they were.
    m_file = name;
}

void TSQL_YJ::saveFile() {
    if (m_file.isEmpty()) {
        QString name = FileChooser::save(this, u"保存为"_s, ProgramFolder::path(), kFilter);
        if (name.isEmpty())
            return;
        // Only a name without any suffix is completed: "query" becomes "query.txt", while
        // "query.sql" stays.
        if (QFileInfo(name).suffix().isEmpty())
            name += u".txt"_s;
        m_file = name;
    }
    QSaveFile out(m_file);
    // Saving is always in UTF-8, so a file opened as GBK changes its encoding here; decodeText
    // reads either form.
    const QByteArray bytes = m_statement->toPlainText().toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only in commit. The tests run
    // in this order and stop at the first failure, so after a short write commit is not reached
    // and an existing file keeps its old content.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        Prompt::error(
            u"无法保存文件 %1：%2"_s.arg(QDir::toNativeSeparators(m_file), out.errorString()));
}

void TSQL_YJ::clearFocusedText() {
    (m_statement->hasFocus() ? m_statement : m_result)->clear();
}

}  // namespace qimora
