#include "ui/Prompt.h"

#include "data/Database.h"

#include <QApplication>
#include <QGridLayout>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
PromptHandler *g_handler = nullptr;
QString &title() {
    static QString t = u"Qimora超市管理系统"_s;
    return t;
}

// Chinese button texts; the platform theme may not translate them.
void translateButtons(QMessageBox &box) {
    static const std::pair<QMessageBox::StandardButton, const char16_t *> names[] = {
        {QMessageBox::Ok, u"确定"},     {QMessageBox::Yes, u"是(&Y)"},
        {QMessageBox::No, u"否(&N)"},   {QMessageBox::Cancel, u"取消"},
        {QMessageBox::Retry, u"重试"},  {QMessageBox::Abort, u"中止"},
        {QMessageBox::Ignore, u"忽略"},
    };
    for (const auto &[button, name] : names)
        if (QAbstractButton *b = box.button(button))
            b->setText(QString::fromUtf16(name));
}
}  // namespace

QString Prompt::defaultCaption() {
    return u"提示"_s;
}
QString Prompt::appTitle() {
    return title();
}
void Prompt::setAppTitle(const QString &t) {
    title() = t;
}

void Prompt::info(const QString &text, const QString &caption, QWidget *parent) {
    show({caption, text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, parent});
}

void Prompt::warning(const QString &text, const QString &caption, QWidget *parent) {
    show({caption, text, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok, parent});
}

void Prompt::error(const QString &text, const QString &caption, QWidget *parent) {
    show({caption, text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, parent});
}

void Prompt::plain(const QString &text, QWidget *parent) {
    show({appTitle(), text, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, parent});
}

QMessageBox::StandardButton Prompt::ask(const QString &text, QMessageBox::StandardButtons buttons,
                                        const QString &caption,
                                        QMessageBox::StandardButton defaultButton,
                                        QWidget *parent) {
    return show({caption, text, QMessageBox::Question, buttons, defaultButton, parent});
}

namespace {
bool isShownWindow(const QWidget *w) {
    return w && w->isWindow() && w->isVisible() && !qobject_cast<const QMessageBox *>(w);
}
}  // namespace

QWidget *Prompt::owner(const PromptRequest &request) {
    // The window that asked, while it is shown.
    if (QWidget *asked = request.parent ? request.parent->window() : nullptr; isShownWindow(asked))
        return asked;
    // Never the active window alone: right after another box closed none is active, and then
    // the box belongs to the window that stays on top (the one the operator works in) or to
    // the main window.
    if (QWidget *modal = QApplication::activeModalWidget(); isShownWindow(modal))
        return modal;
    if (QWidget *active = QApplication::activeWindow(); isShownWindow(active))
        return active;
    QWidget *main = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!isShownWindow(w))
            continue;
        if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return w;
        if (!main && qobject_cast<QMainWindow *>(w))
            main = w;
    }
    return main;
}

bool Prompt::staysOnTop(const QWidget *owner) {
    if (owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return true;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *w) {
        return isShownWindow(w) && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

void Prompt::prepare(QMessageBox &box, const PromptRequest &request) {
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    translateButtons(box);
    // A box as narrow as a short message would have its caption cut by the title bar; the
    // title bar's icon and buttons take about as much again as the box's margins.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const int width = box.fontMetrics().horizontalAdvance(request.caption) + 160;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

QMessageBox::StandardButton Prompt::show(const PromptRequest &given) {
    // A failure because the server cannot be reached says that, with the engine's reason, and
    // nothing else: what a window says before it ("读取失败！", "编码存在重复...") is not what
    // went wrong, and the operator can do one thing about it.
    PromptRequest request = given;
    if (const qsizetype at = request.text.indexOf(DbError::unreachableText()); at > 0)
        request.text = request.text.mid(at);
    if (g_handler)
        return g_handler->show(request);
    QWidget *parent = owner(request);
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, parent);
    if (staysOnTop(parent))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    prepare(box, request);
    const QPointer<QWidget> back =
        QApplication::activeWindow() ? QApplication::activeWindow() : parent;
    const auto answer = QMessageBox::StandardButton(box.exec());
    // The keyboard goes back to the window the box came up over (also where no window manager
    // hands it back), so that its shortcuts and the focused box's entry handling go on working.
    if (back && back->isVisible() && QApplication::activeWindow() != back)
        back->activateWindow();
    return answer;
}

void Prompt::setHandler(PromptHandler *handler) {
    g_handler = handler;
}

}  // namespace qimora
