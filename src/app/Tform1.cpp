/*
 * Runs the main window, from the sign-in to the closing question. The constructor builds the menu
 * from a table, then the frame whose tool buttons trigger menu entries, and only then signs the
 * operator in. A chosen entry passes through runEntry(), which starts a program, runs a catalogue
 * command, shows a kept-alive dialog or opens an MDI child. Rights are read at the first showing;
 * they disable entries and fill m_denied, which openChild() checks again. Child windows and their
 * frames close together through eventFilter().
 */
#include "app/Tform1.h"

#include "app/AppInfo.h"
#include "app/ShellLauncher.h"
#include "app/TDM_CS.h"
#include "app/TGGQX.h"
#include "app/TGY.h"
#include "app/Tdl.h"
#include "app/Tggmm.h"
#include "app/WindowCatalog.h"
#include "core/InstallSettings.h"
#include "core/Log.h"
#include "core/Outcome.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "data/Rights.h"
#include "data/Session.h"
#include "ui/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {

// Set before the sign-in and cleared by the destructor of the same window, so instance() can also
// return a window whose sign-in has not finished.
Tform1 *g_instance = nullptr;

// One line of MainMenu1. A top menu has no parent; "-" is a separator. windowClass names the
// dialog kept alive that the entry shows (child windows come from the window catalogue).
struct MenuLine {
    const char16_t *name;
    const char16_t *caption;
    bool top = false;
    const char16_t *keptAlive = nullptr;
    // Hidden entries are created like the others; showImportExport() can reveal XT_DRDC later.
    bool hidden = false;
};

// The table order is the menu order. Each top line opens the menu that takes the lines after it,
// so the first line has to be a top line. The names are also keys: for rights, tool buttons,
// catalogue lookups and object names.
const QList<MenuLine> &menuLines() {
    static const QList<MenuLine> lines = {
        {u"xt", u"系统维护", true},
        {u"XT_CSH", u"初始化", false, u"TCSH"},
        {u"N8", u"软件升级"},
        {u"XT_ZTSJ", u"账套升级", false, u"Tup"},
        {u"N24", u"-"},
        {u"XT_ZTBF", u"账套备份"},
        {u"XT_ZTHF", u"账套恢复"},
        {u"XT_YSXF", u"压缩修复"},
        {u"XT_DRDC", u"导入导出", false, u"TGGDC", true},
        {u"N1", u"权限设置"},
        {u"N27", u"-"},
        {u"XT_MM", u"修改密码", false, u"Tggmm"},
        {u"XT_PB", u"屏幕保护"},
        {u"JC", u"基础资料", true},
        {u"JC_GSXX", u"公司信息"},
        {u"JC_YG", u"员工资料"},
        {u"JC_GHS", u"供货商"},
        {u"JC_KH", u"客户资料"},
        {u"JC_SRTX", u"生日提醒", false, u"TSRTX"},
        {u"N7", u"-"},
        {u"JC_SPLB", u"商品类别"},
        {u"JC_SP", u"商品资料"},
        {u"N46", u"-"},
        {u"JC_SZXM", u"收支项目资料"},
        {u"N3", u"充值单"},
        {u"N5", u"兑现积分"},
        {u"YW", u"业务管理", true},
        {u"YW_RKD", u"采购入库单"},
        {u"YW_THD", u"采购退货单"},
        {u"N15", u"-"},
        {u"YW_XSD", u"销售出库单"},
        {u"YW_XTD", u"销售退货单"},
        {u"N60", u"-"},
        {u"YW_PDD", u"盘点单"},
        {u"N37", u"-"},
        {u"YW_SKD", u"收款单"},
        {u"YW_FKD", u"付款单"},
        {u"N43", u"-"},
        {u"YW_SRD", u"其它收入单"},
        {u"YW_ZCD", u"费用支出单"},
        {u"BB", u"业务报表", true},
        {u"BB_KCMX", u"库存明细"},
        {u"BB_LR", u"利润查询"},
        {u"BB_RB", u"现金日报", false, nullptr, true},
        {u"N30", u"-"},
        {u"BB_RKDCX", u"采购入库单查询"},
        {u"BB_THDCX", u"采购退货单查询"},
        {u"BB_XSDCX", u"销售出库单查询"},
        {u"BB_XTDCX", u"销售退货单查询"},
        {u"BB_PDDCX", u"盘点单查询"},
        {u"BB_FKDCX", u"付款单查询"},
        {u"BB_SKDCX", u"收款单查询"},
        {u"BB_SRDCX", u"其它收入单查询"},
        {u"BB_ZCDCX", u"费用支出单查询"},
        {u"N32", u"-"},
        {u"BB_RKDMXCX", u"采购入库明细"},
        {u"BB_THDMXCX", u"采购退货明细"},
        {u"BB_XSDMXCX", u"销售出库明细"},
        {u"BB_XTDMXCX", u"销售退货明细"},
        {u"BB_FKDMXCX", u"付款明细"},
        {u"BB_SKDMXCX", u"收款明细"},
        {u"N4", u"充值单查询"},
        {u"N6", u"兑现积分查询"},
        {u"N70", u"-"},
        {u"BB_JYGK", u"经营概况"},
        {u"BZ", u"帮助", true},
        {u"N2", u"操作手册"},
        {u"BZ_GY", u"关于"},
        {u"BZ_TC", u"退出"},
    };
    return lines;
}

struct ToolButton {
    const char16_t *name;
    const char16_t *caption;
    // The name of a menu entry, which must exist in menuLines() for the button to do anything.
    const char16_t *entry;  // empty: closes the main window
    const char16_t *glyph;
    QRgb colour;
};

const ToolButton kToolButtons[] = {
    {u"BitBtn1", u"采购入库", u"YW_RKD", u"购", 0x2e7d32},
    {u"BitBtn2", u"销售出库", u"YW_XSD", u"销", 0x1565c0},
    {u"BitBtn3", u"销售退货", u"YW_XTD", u"退", 0xef6c00},
    {u"BitBtn4", u"库存明细", u"BB_KCMX", u"库", 0x6a1b9a},
    {u"BitBtn5", u"账套备份", u"XT_ZTBF", u"备", 0x00838f},
    {u"BitBtn6", u"屏幕保护", u"XT_PB", u"屏", 0x546e7a},
    {u"BitBtn7", u"退出", nullptr, u"出", 0xc62828},
};

// A small round badge with one character: the tool-bar and header pictures are drawn, not shipped.
QPixmap badge(const QString &glyph, QColor colour, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, colour.lighter(135));
    fill.setColorAt(1, colour);
    p.setBrush(fill);
    p.setPen(QPen(colour.darker(130), 1));
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size * 0.22, size * 0.22);
    QFont font = QApplication::font();
    font.setPixelSize(int(size * 0.55));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return pixmap;
}

// The background when neither the company's picture nor image.jpg can be loaded.
QPixmap plainBackground() {
    // The size is only a starting point, because the background label stretches its picture to the
    // client area.
    QPixmap pixmap(1280, 800);
    QPainter p(&pixmap);
    QLinearGradient fill(0, 0, 0, pixmap.height());
    fill.setColorAt(0, QColor(0xe8, 0xef, 0xf7));
    fill.setColorAt(1, QColor(0xc3, 0xd3, 0xe6));
    p.fillRect(pixmap.rect(), fill);
    return pixmap;
}

QString weekdayName(const QDate &date) {
    static const QStringList names = {u"星期日"_s, u"星期一"_s, u"星期二"_s, u"星期三"_s,
                                      u"星期四"_s, u"星期五"_s, u"星期六"_s};
    // The remainder moves Sunday to the front: 7 becomes 0, 星期日, while Wednesday stays 3, 星期三.
    return names[date.dayOfWeek() % 7];  // dayOfWeek: Monday 1 ... Sunday 7
}

// Adds the two windows that belong to the main window itself. The lookup before each keeps a
// second main window from registering them again.
void registerShellWindows() {
    if (!WindowCatalog::child(u"N1"_s))
        WindowCatalog::addChild(u"N1"_s, [](QWidget *parent) { return new TGGQX(parent); });
    if (!WindowCatalog::child(u"BZ_GY"_s))
        WindowCatalog::addChild(u"BZ_GY"_s, [](QWidget *parent) { return new TGY(parent); });
}

}  // namespace

// Menu and frame come first because the code after the sign-in writes into their labels. Without a
// sign-in the object remains, but without company data or a running clock; the caller has to ask
// signedIn() and discard it.
Tform1::Tform1(SignInMode mode, QWidget *parent) : QMainWindow(parent) {
    setObjectName(u"form1"_s);
    g_instance = this;
    registerShellWindows();
    buildMenu();
    buildFrame();

    // Sign-in before anything reads the database.
    if (mode == SignInMode::Dialog) {
        if (!Session::exists()) {
            // The old module has to go first, since a new one registers itself only while there is
            // no instance. Deleting null does nothing.
            delete TDM_CS::instance();
            new TDM_CS(QCoreApplication::instance());
        }
        Tdl dialog;
        // If the database could not be opened, the dialog has already shown the reason and is not
        // run.
        m_signedIn = dialog.databaseReady() && dialog.exec() == QDialog::Accepted;
    } else {
        m_signedIn = Session::exists() && Session::current().db().isOpen();
    }
    if (!m_signedIn)
        return;

    setWindowTitle(AppInfo::productCaption() + u"  "_s + AppInfo::version());
    m_operatorPanel->setText(u"操作员："_s + Session::current().operatorName());
    refreshCompany();
    // Called directly because the timer's first tick comes a full second later.
    updateClock();
    m_timer->start();
}

// Deleting the windows here rather than leaving it to QWidget also matters for m_closed: the
// handlers that run when a child is destroyed still change that set, which is gone once this
// destructor has finished. Windows deleted earlier are null pointers here, and deleting those does
// nothing.
Tform1::~Tform1() {
    // Children first, while the session they use still exists.
    for (const QPointer<QMdiSubWindow> &sub : std::as_const(m_children))
        delete sub.data();
    for (const QPointer<QWidget> &w : std::as_const(m_longLived))
        delete w.data();
    if (g_instance == this)
        g_instance = nullptr;
}

Tform1 *Tform1::instance() {
    return g_instance;
}

// Turns the table into menus and actions. Every line gets an action in m_actions, separators and
// top menus included, and its name in m_menuNames in table order.
void Tform1::buildMenu() {
    QMenuBar *bar = menuBar();
    bar->setObjectName(u"MainMenu1"_s);
    QMenu *menu = nullptr;
    for (const MenuLine &line : menuLines()) {
        const QString name = QString::fromUtf16(line.name);
        const QString caption = QString::fromUtf16(line.caption);
        m_menuNames << name;
        if (line.top) {
            menu = bar->addMenu(caption);
            // The suffix keeps the object names apart: for xt the menu is xt_menu and its action
            // is xt.
            menu->setObjectName(name + u"_menu"_s);
            QAction *top = menu->menuAction();
            top->setObjectName(name);
            m_actions.insert(name, top);
            continue;
        }
        auto *action = new QAction(this);
        action->setObjectName(name);
        if (caption == u"-"_s) {
            action->setSeparator(true);
        } else {
            action->setText(caption);
            // The name is captured by value, because the loop variable is gone when the entry is
            // chosen.
            connect(action, &QAction::triggered, this, [this, name] { runEntry(name); });
        }
        if (line.hidden)
            action->setVisible(false);
        menu->addAction(action);
        m_actions.insert(name, action);
    }
}

// Has to run after buildMenu(), because each tool button looks up the action it belongs to.
void Tform1::buildFrame() {
    auto *central = new QWidget(this);
    central->setObjectName(u"ClientArea"_s);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header: company name on the left, the picture that opens the program folder on the right.
    auto *header = new QFrame(central);
    header->setObjectName(u"Panel1"_s);
    header->setFixedHeight(64);
    header->setStyleSheet(
        u"#Panel1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
        u"stop:0 #0d47a1, stop:0.6 #1976d2, stop:1 #42a5f5); }"
        u"#Label1 { color: white; }"_s);
    m_companyName = new QLabel(u"超市管理系统"_s, header);
    m_companyName->setObjectName(u"Label1"_s);
    QFont big = m_companyName->font();
    big.setPointSize(big.pointSize() + 9);
    big.setBold(true);
    m_companyName->setFont(big);
    auto *picture = m_picture = new QLabel(header);
    picture->setObjectName(u"Image1"_s);
    picture->setPixmap(badge(u"Q"_s, QColor(0xff, 0xa0, 0x00), 44));
    picture->setCursor(Qt::PointingHandCursor);
    picture->setToolTip(u"打开软件安装目录"_s);
    picture->installEventFilter(this);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(20, 6, 18, 6);
    headerLayout->addWidget(m_companyName);
    headerLayout->addStretch();
    headerLayout->addWidget(picture);
    outer->addWidget(header);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto *tools = new QFrame(central);
    tools->setObjectName(u"Panel2"_s);
    tools->setStyleSheet(
        u"#Panel2 { background: #eef2f7; border-right: 1px solid #c5cfdb; }"
        u"QToolButton { border: none; border-radius: 6px; padding: 4px; }"
        u"QToolButton:hover { background: #dbe6f3; }"
        u"QToolButton:pressed { background: #c6d7ec; }"_s);
    auto *toolLayout = new QVBoxLayout(tools);
    toolLayout->setContentsMargins(6, 10, 6, 10);
    toolLayout->setSpacing(6);
    for (const ToolButton &t : kToolButtons) {
        auto *button = new QToolButton(tools);
        button->setObjectName(QString::fromUtf16(t.name));
        button->setText(QString::fromUtf16(t.caption));
        // The table colours carry no alpha; QColor ignores it when built from such a number, so
        // they are opaque.
        button->setIcon(badge(QString::fromUtf16(t.glyph), QColor(t.colour), 36));
        button->setIconSize(QSize(36, 36));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedSize(84, 68);
        if (t.entry) {
            const QString entry = QString::fromUtf16(t.entry);
            // Triggers the action instead of calling runEntry(), so the button obeys the same
            // enabled state as the menu entry.
            connect(button, &QToolButton::clicked, this, [this, entry] {
                if (QAction *a = action(entry))
                    a->trigger();
            });
            // A button whose entry the operator's rights disable looks disabled as the entry does.
            if (QAction *a = action(entry)) {
                button->setEnabled(a->isEnabled());
                // The rights are applied only at the first showing, after the buttons exist, so
                // the button has to follow later changes too.
                connect(a, &QAction::enabledChanged, button, &QWidget::setEnabled);
            }
        } else {
            connect(button, &QToolButton::clicked, this, &QWidget::close);
        }
        toolLayout->addWidget(button);
    }
    toolLayout->addStretch();
    body->addWidget(tools);

    m_mdi = new QMdiArea(central);
    m_mdi->setObjectName(u"MDIClient"_s);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_background = new QLabel(m_mdi->viewport());
    m_background->setObjectName(u"Image2"_s);
    m_background->setScaledContents(true);
    // Keeps the picture beneath the child windows, which share the viewport as their parent.
    m_background->lower();
    m_mdi->viewport()->installEventFilter(this);
    setBackground(plainBackground());
    body->addWidget(m_mdi, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);

    QStatusBar *status = statusBar();
    status->setObjectName(u"StatusBar1"_s);
    m_operatorPanel = new QLabel(status);
    m_operatorPanel->setObjectName(u"OperatorPanel"_s);
    m_operatorPanel->setMinimumWidth(260);
    m_clockPanel = new QLabel(status);
    m_clockPanel->setObjectName(u"ClockPanel"_s);
    m_clockPanel->setMinimumWidth(260);
    status->addWidget(m_operatorPanel);
    status->addPermanentWidget(m_clockPanel);

    m_timer = new QTimer(this);
    m_timer->setObjectName(u"Timer1"_s);
    // One tick per second; the constructor starts the timer only after the sign-in.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &Tform1::updateClock);

    setWindowIcon(badge(u"Q"_s, QColor(0xff, 0xa0, 0x00), 64));
    resize(1180, 760);
}

// Null for a name that is not in the menu table, so callers test the result.
QAction *Tform1::action(const QString &name) const {
    return m_actions.value(name);
}

QStringList Tform1::menuNames() const {
    return m_menuNames;
}

// Null if the entry's window was never opened or has been closed since, because the stored pointer
// clears itself when the frame is deleted.
QWidget *Tform1::child(const QString &actionName) const {
    QMdiSubWindow *sub = m_children.value(actionName);
    return sub ? sub->widget() : nullptr;
}

QWidget *Tform1::longLived(const QString &className) const {
    return m_longLived.value(className);
}

// Keeps at most one window per menu entry: an open one is restored and brought to the front,
// otherwise the catalogue's factory makes a new one. Returns null if there is no factory, the
// entry is denied or the factory fails.
QWidget *Tform1::openChild(const QString &actionName) {
    if (QMdiSubWindow *open = m_children.value(actionName); open && open->widget()) {
        if (open->isMinimized())
            open->showNormal();
        open->show();
        m_mdi->setActiveSubWindow(open);
        open->raise();
        return open->widget();
    }
    const WindowCatalog::Factory create = WindowCatalog::child(actionName);
    // Checked here as well as in the menu, because a call need not come through the disabled
    // action, as with the fallback in showKeptAlive().
    if (!create || m_denied.contains(actionName))
        return nullptr;
    QWidget *window = nullptr;
    try {
        // A factory may throw, for instance on a failed read; nothing has been registered by then,
        // so a later call can simply try again.
        window = create(this);
    } catch (const std::exception &e) {
        qCWarning(lcQimora) << "window" << actionName
                            << "not opened:" << QString::fromUtf8(e.what());
        Prompt::error(QString::fromUtf8(e.what()), Prompt::defaultCaption(), this);
        return nullptr;
    }
    if (!window)
        return nullptr;
    QMdiSubWindow *sub = m_mdi->addSubWindow(window);
    // Closing the frame deletes it together with its window, so the next call builds a fresh one.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A comfortable first size within the client area, never below what the window needs, at
    // the top left corner so nothing starts hidden. A window of a fixed size keeps its size.
    const QSize room = m_mdi->viewport()->size().expandedTo(QSize(320, 200));
    if (window->minimumSize() == window->maximumSize()) {
        // A fixed-size window: its frame fits it and can only be minimised.
        sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowMaximizeButtonHint);
        // Taken after the change of flags, so that the hint matches the frame that will be shown.
        sub->setFixedSize(sub->sizeHint());
    } else {
        // The limits apply in this order: with room for 1000 x 600, a hint of 600 x 400 grows to
        // 760 x 500, and one of 1200 x 700 is cut to 1000 x 600. The frame's minimum comes last
        // and wins even over the room.
        sub->resize(sub->sizeHint()
                        .expandedTo(QSize(760, 500))
                        .boundedTo(room)
                        .expandedTo(sub->minimumSizeHint()));
    }
    sub->move(0, 0);
    sub->setObjectName(actionName + u"_window"_s);
    sub->setWindowIcon(windowIcon());
    // Lets eventFilter() see the window's own close events.
    window->installEventFilter(this);
    // A window that deletes itself takes its frame with it.
    connect(window, &QObject::destroyed, sub, [sub] {
        if (sub)
            sub->close();
    });
    // Replaces an entry left over from a window that has been closed.
    m_children.insert(actionName, sub);
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    return window;
}

// Creates the catalogue's kept-alive windows in advance and leaves them hidden for
// showKeptAlive(). Existing ones are skipped, and a failure is reported without stopping the rest.
void Tform1::createLongLivedWindows() {
    for (const QString &name : WindowCatalog::longLivedNames()) {
        if (m_longLived.value(name))
            continue;
        const WindowCatalog::Factory create = WindowCatalog::longLivedFactory(name);
        try {
            if (QWidget *w = create ? create(this) : nullptr) {
                // Without a window flag the widget would appear embedded in the main window. As a
                // dialog it is separate, yet still owned by this window.
                if (!w->isWindow())
                    w->setWindowFlags(w->windowFlags() | Qt::Dialog);
                w->hide();
                m_longLived.insert(name, w);
            }
        } catch (const std::exception &e) {
            qCWarning(lcQimora) << "window" << name
                                << "not created:" << QString::fromUtf8(e.what());
            Prompt::error(QString::fromUtf8(e.what()), Prompt::defaultCaption(), this);
        }
    }
}

// Shows the one instance of a kept-alive dialog, creating it now if it was not made in advance or
// has been deleted. A class without a long-lived factory is opened as an MDI child under the
// entry's name instead.
void Tform1::showKeptAlive(const QString &className, const QString &actionName) {
    QWidget *w = m_longLived.value(className);
    if (!w) {
        // Made directly here, with no need for a catalogue entry.
        if (className == u"Tggmm"_s) {
            w = new Tggmm(this);
        } else if (const auto create = WindowCatalog::longLivedFactory(className)) {
            try {
                w = create(this);
            } catch (const std::exception &e) {
                qCWarning(lcQimora)
                    << "window" << className << "not created:" << QString::fromUtf8(e.what());
                Prompt::error(QString::fromUtf8(e.what()), Prompt::defaultCaption(), this);
                return;
            }
        } else {
            // Registered as an ordinary child window only.
            openChild(actionName);
            return;
        }
        if (!w)
            return;
        if (!w->isWindow())
            w->setWindowFlags(w->windowFlags() | Qt::Dialog);
        m_longLived.insert(className, w);
    }
    w->show();
    // Showing a window that is already visible does not bring it forward, so it is raised and
    // activated as well.
    w->raise();
    w->activateWindow();
}

// The first match decides: the entries handled here by name, then a catalogue command, then a
// kept-alive dialog, then a child window. A command registered for an entry therefore takes
// precedence over a window of the same name.
void Tform1::runEntry(const QString &name) {
    if (name == u"BZ_TC"_s) {
        close();
    } else if (name == u"N8"_s) {
        startUpdater();
    } else if (name == u"XT_PB"_s) {
        ShellLauncher::startProgram(u"xdg-screensaver"_s, {u"activate"_s});
    } else if (name == u"N2"_s) {
        const QString manual = ProgramFolder::file(u"Qimora超市管理系统操作手册.doc"_s);
        if (QFileInfo::exists(manual))
            ShellLauncher::openPath(manual);
    } else if (const WindowCatalog::Command command = WindowCatalog::command(name)) {
        command(this);
    } else {
        for (const MenuLine &line : menuLines()) {
            // For example, XT_MM leads to the class Tggmm, while YW_RKD names no class and goes on
            // to openChild().
            if (line.keptAlive && name == QString::fromUtf16(line.name)) {
                showKeptAlive(QString::fromUtf16(line.keptAlive), name);
                return;
            }
        }
        // An entry whose window is not part of this installation does nothing.
        openChild(name);
    }
}

void Tform1::startUpdater() {
    const auto answer =
        Prompt::show({Prompt::defaultCaption(), u"升级前需要先退出软件，是否现在退出？"_s,
                      QMessageBox::Information, QMessageBox::Yes | QMessageBox::No,
                      QMessageBox::NoButton, this});
    // Dismissing the question without an answer counts as No.
    if (answer != QMessageBox::Yes)
        return;
    // Runs closeEvent(), which asks its own question and can keep the window open.
    close();
    // The updater starts whatever the operator answers to the exit question.
    const QString updater =
        ProgramFolder::file(QFileInfo(InstallSettings::updaterProgram()).fileName());
    // Only the file name of the configured program is used: tools/up would be looked up as up in
    // the program folder. If it is not there, nothing is started.
    if (QFileInfo::exists(updater))
        ShellLauncher::startProgram(updater);
}

void Tform1::keyPressEvent(QKeyEvent *event) {
    // Ctrl+F12 is the one key of the main window; child windows may use it for their own.
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::ControlModifier) {
        showImportExport();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// Reveals the hidden import and export entry. It is never hidden again by this method, and later
// presses do nothing.
void Tform1::showImportExport() {
    // Only the main window itself, not a child window, sees the key.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (qobject_cast<QMdiSubWindow *>(w))
            return;
    QAction *a = action(u"XT_DRDC"_s);
    if (!a || a->isVisible())
        return;
    a->setVisible(true);
    // The entry becomes visible even without the right, but ApplyMenuRights() has disabled it, so
    // the operator is told why.
    if (m_denied.contains(a->objectName()))
        Prompt::info(Rights::importExportRefusal(), Prompt::defaultCaption(), this);
}

void Tform1::refreshCompany() {
    QString name;
    QString picture;
    try {
        QSqlQuery q = Session::current().db().query(u"select GSMC,LOG from bm_gsxx"_s);
        // Only the first row counts; an empty table leaves both texts empty and the fallbacks
        // below apply.
        if (q.next()) {
            name = q.value(0).toString();
            picture = q.value(1).toString();
        }
    } catch (const DbError &e) {
        // The main window still opens, with the fallback picture and its own header text.
        qCWarning(lcDb) << "company row not read:" << e.message();
    }
    // The header names the shop whatever becomes of the picture; without a name it keeps its
    // design text. The shop's picture, else image.jpg of the program folder, else the built-in.
    m_companyName->setText(name.isEmpty() ? u"超市管理系统"_s : name);
    QPixmap background;
    // Each failed load leaves the pixmap null, which sends the search on to the next source. A
    // name made only of blanks counts as no picture.
    if (!picture.trimmed().isEmpty())
        background.load(ProgramFolder::file(picture));
    if (background.isNull())
        background.load(ProgramFolder::file(u"image.jpg"_s));
    if (background.isNull())
        background.load(u":/images/image.jpg"_s);
    if (background.isNull())
        background = plainBackground();
    setBackground(background);
}

void Tform1::setBackground(const QPixmap &picture) {
    m_background->setPixmap(picture);
    // The label is in no layout, so its size is set here and again whenever the viewport is
    // resized.
    m_background->setGeometry(m_mdi->viewport()->rect());
}

QString Tform1::operatorPanelText() const {
    return m_operatorPanel->text();
}
QString Tform1::clockPanelText() const {
    return m_clockPanel->text();
}

QString Tform1::clockText(const QDateTime &moment) {
    // The default locale: Chinese whatever the system's (LookAndFeel::apply).
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Drops the time zone letter and the gap it leaves: a format such as t HH:mm:ss ends up as
    // HH:mm:ss after trimming.
    timeFormat.remove(u't').replace(u"  "_s, u" "_s);
    return locale.toString(moment.date(), QLocale::ShortFormat) + u' ' +
           moment.time().toString(timeFormat.trimmed()) + u' ' + weekdayName(moment.date());
}

void Tform1::updateClock() {
    m_clockPanel->setText(clockText(QDateTime::currentDateTime()));
}

// Reads the operator's rights and sets each entry of the rights table from them, rebuilding
// m_denied from nothing so that a repeated call follows changed rights. Menu entries outside that
// table are left alone.
void Tform1::ApplyMenuRights() {
    QHash<QString, bool> states;
    bool known = true;
    try {
        states = Rights::menuStates(Session::current().db(), Session::current().operatorCode());
    } catch (const DbError &e) {
        known = false;
        qCWarning(lcDb) << "menu rights not read:" << e.message();
        Prompt::error(withReason(u"读取失败！"_s, e.message()), Prompt::defaultCaption(), this);
    }
    m_denied.clear();
    for (const RightEntry &e : Rights::table()) {
        QAction *a = action(e.action);
        if (!a)
            continue;
        // Denied in doubt: after a failed read, or for an entry the read did not return, the entry
        // is disabled.
        const bool allowed = known && states.value(e.action, false);
        // The tool button of the same entry follows through the action's enabledChanged signal.
        a->setEnabled(allowed);
        if (!allowed)
            m_denied.insert(e.action);
    }
}

void Tform1::applyRightsAndRemind() {
    // Comes first so that m_denied is filled before anything below can open a window.
    ApplyMenuRights();
    // The messages of the sign-in first, then the birthday reminder, which stays above the
    // other windows and would cover them.
    if (const auto remind = WindowCatalog::command(WindowCatalog::signInReminderCommand()))
        remind(this);
    // The reminder opens whatever the operator's rights.
    if (Settings().birthdayReminder())
        showKeptAlive(u"TSRTX"_s, u"JC_SRTX"_s);
}

void Tform1::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (!m_shown && m_signedIn) {
        // Set before the call, because the messages shown there run event loops in which another
        // show event could arrive and start it all again.
        m_shown = true;
        applyRightsAndRemind();
    }
}

// Closes in a fixed order: question, child windows, backup, kept-alive dialogs. A refusal in the
// first two steps ignores the event and the program goes on running.
void Tform1::closeEvent(QCloseEvent *event) {
    // Without a sign-in there is nothing to back up, so no question is asked.
    if (!m_signedIn) {
        event->accept();
        return;
    }
    const auto answer = Prompt::show(
        {Prompt::defaultCaption(), u"退出时备份数据吗（是-备份；否-不备份；取消-不退出）？"_s,
         QMessageBox::Information, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::NoButton, this});
    // Anything but a clear Yes or No, such as dismissing the box, counts as Cancel.
    if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
        event->ignore();
        return;
    }
    // Child windows with unsaved work may still refuse to close.
    m_mdi->closeAllSubWindows();
    // A child still visible has refused to close. The main window then stays open and no backup is
    // made, though children that did close remain closed.
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (sub->isVisible()) {
            event->ignore();
            return;
        }
    // Runs after the child windows have closed, so that what they store while closing is already
    // in the database.
    if (answer == QMessageBox::Yes)
        if (const auto backup = WindowCatalog::command(WindowCatalog::exitBackupCommand()))
            backup(this);
    // Only hidden here; the destructor deletes them.
    for (const QPointer<QWidget> &w : std::as_const(m_longLived))
        if (w)
            w->hide();
    event->accept();
}

// Watches three kinds of object: the client area for its size, the header picture for clicks, and
// child windows for closing. A child's close event is first delivered to the child itself, and if
// it accepts, the frame is closed afterwards. m_closing marks a delivery in progress, m_closed a
// window that has already agreed.
bool Tform1::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_mdi->viewport() && event->type() == QEvent::Resize) {
        // Does not return, so the viewport still handles its own resize.
        m_background->setGeometry(m_mdi->viewport()->rect());
    } else if (watched == m_picture && event->type() == QEvent::MouseButtonRelease) {
        ShellLauncher::openPath(ProgramFolder::path());
        return true;
    } else if (event->type() == QEvent::Close && m_closed.contains(watched)) {
        // Closed already; its frame closing now asks it again, and it has answered.
        event->accept();
        return true;
    } else if (event->type() == QEvent::Close && !m_closing.contains(watched)) {
        // A child window that closes itself closes its frame. The window answers first: its
        // closing question runs an event loop of its own, and only once it has closed (hidden
        // itself) may the frame follow; an empty frame would stay behind otherwise.
        auto *window = qobject_cast<QWidget *>(watched);
        if (auto *sub = window ? qobject_cast<QMdiSubWindow *>(window->parentWidget()) : nullptr) {
            // The frame may be deleted before the delayed call runs; the guarded pointer then
            // reads as null.
            QPointer<QMdiSubWindow> frame(sub);
            // sendEvent() comes back through this filter. The mark lets that second pass fall
            // through to the window's own closeEvent() instead of sending the event again without
            // end.
            m_closing.insert(watched);
            QCoreApplication::sendEvent(window, event);
            m_closing.remove(watched);
            if (event->isAccepted()) {
                // Delayed until control returns to the event loop, because QWidget::close() hides
                // the window only after this filter has returned.
                QTimer::singleShot(0, this, [this, frame, window] {
                    // The order of the tests matters: the frame must exist and still hold this
                    // window before the window's pointer is used, since it may have been deleted
                    // meanwhile.
                    if (!frame || frame->widget() != window || !window->isHidden())
                        return;
                    if (!m_closed.contains(window)) {
                        // Closing the frame asks its window once more; this entry answers for it,
                        // so the operator does not see the closing question twice.
                        m_closed.insert(window);
                        // Forgets the address when the window dies, otherwise a later window at
                        // the same address would be taken for closed.
                        connect(window, &QObject::destroyed, this,
                                [this, window] { m_closed.remove(window); });
                    }
                    frame->close();
                });
            }
            return true;  // answered: QWidget::close() reads the event's verdict
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace qimora
