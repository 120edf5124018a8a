#include "app/Tform1.h"
#include "app/WindowCatalog.h"
#include "core/DocumentKinds.h"
#include "support/ScriptedPrompt.h"
#include "support/TestShop.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;
using namespace qimora::test;

// Every document window opened from the main window's menu on a small till screen: it fits the
// room beside the main tool bar, nothing scrolls and every control is whole and in sight.
class tst_DocumentWindowFit : public QObject {
    Q_OBJECT

    struct Main {
        ScriptedPrompt prompt;
        std::unique_ptr<Tform1> window;
        explicit Main(QSize screen) {
            window = std::make_unique<Tform1>(Tform1::SignInMode::CurrentSession);
            window->resize(screen);
            window->show();
        }
        QMdiArea *mdi() const { return window->findChild<QMdiArea *>(u"MDIClient"_s); }
        // The room of the document windows: the client area without its scroll bars.
        QSize room() const {
            const int frame = 2 * mdi()->frameWidth();
            return mdi()->size() - QSize(frame, frame);
        }
    };

    // The controls of a window as its operator sees them: every named one, and the captions.
    static QList<QWidget *> controls(QWidget *w) {
        QList<QWidget *> out;
        for (QWidget *c : w->findChildren<QWidget *>()) {
            if (!c->isVisibleTo(w) || c->objectName().startsWith(u"qt_"_s))
                continue;
            // Inside a composite control (the grid, the navigator) the control is the unit.
            bool inner = false;
            for (QWidget *p = c->parentWidget(); p && p != w; p = p->parentWidget())
                inner = inner || !p->objectName().isEmpty();
            if (inner)
                continue;
            if (!c->objectName().isEmpty() || qobject_cast<QLabel *>(c))
                out << c;
        }
        return out;
    }

    static QString describe(const QWidget *c) {
        const QString name = c->objectName().isEmpty() ? QString() : c->objectName() + u' ';
        if (auto *l = qobject_cast<const QLabel *>(c))
            return name + u'"' + l->text() + u'"';
        if (auto *b = qobject_cast<const QAbstractButton *>(c))
            return name + u'"' + b->text() + u'"';
        return name + QString::fromLatin1(c->metaObject()->className());
    }

private Q_SLOTS:
    void initTestCase() { registerDocumentWindows(); }

    void fitsTheScreen_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QSize>("screen");
        // The till's main window on a screen of 1024x768, the same under a window manager (its
        // title bar and a panel take some 60 pixels), and on a laptop's 1366x768.
        for (const QSize screen : {QSize(1024, 768), QSize(1024, 705), QSize(1366, 768)}) {
            for (const DocumentKind &k : DocumentKinds::all()) {
                if (!WindowCatalog::child(k.actionName))
                    continue;
                const QString tag =
                    u"%1 %2x%3"_s.arg(k.caption).arg(screen.width()).arg(screen.height());
                QTest::newRow(qPrintable(tag)) << k.actionName << screen;
            }
        }
    }

    void fitsTheScreen() {
        QFETCH(QString, action);
        QFETCH(QSize, screen);
        TestShop shop;
        Main main(screen);
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        QMdiArea *mdi = main.mdi();
        QWidget *w = main.window->openChild(action);
        QVERIFY(w);
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        QVERIFY(sub);
        QTRY_VERIFY(w->isVisible());
        QCoreApplication::sendPostedEvents();

        const QSize room = main.room();
        const QSize least = sub->minimumSizeHint();
        QVERIFY2(least.width() <= room.width() && least.height() <= room.height(),
                 qPrintable(u"needs %1x%2, has %3x%4"_s.arg(least.width())
                                .arg(least.height())
                                .arg(room.width())
                                .arg(room.height())));
        QVERIFY2(QRect(QPoint(0, 0), room).contains(sub->geometry()),
                 qPrintable(u"opened at %1,%2 %3x%4"_s.arg(sub->x())
                                .arg(sub->y())
                                .arg(sub->width())
                                .arg(sub->height())));
        QVERIFY(!mdi->horizontalScrollBar()->isVisible());
        QVERIFY(!mdi->verticalScrollBar()->isVisible());

        // Every control lies inside the window, is not squeezed below what it needs, and covers
        // no other one.
        const QList<QWidget *> all = controls(w);
        QVERIFY(all.size() > 10);
        // The ones the counter staff missed on a small screen are among them, where the kind
        // has them: approval, the customer's name and account, the figures, the lines.
        for (const QString &name :
             {u"BitBtn_sh"_s, u"BitBtn_fsh"_s, u"BitBtn1"_s, u"BitBtn2"_s, u"KHMC"_s, u"TYE"_s,
              u"E_zhye"_s, u"E_zhqk"_s, u"YS"_s, u"WF"_s, u"SS"_s, u"DPXS"_s, u"DBGridEh1"_s}) {
            if (QWidget *c = w->findChild<QWidget *>(name); c && c->parentWidget() == w)
                QVERIFY2(all.contains(c), qPrintable(name + u" is not shown"_s));
        }
        const QRect visible = w->rect();
        for (QWidget *c : all) {
            const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
            QVERIFY2(visible.contains(r), qPrintable(describe(c) + u" lies outside the window"_s));
            const QSize need = c->minimumSizeHint().expandedTo(c->minimumSize());
            QVERIFY2(c->width() >= need.width() && c->height() >= need.height(),
                     qPrintable(describe(c) + u" is cut"_s));
            for (QWidget *other : all) {
                if (other == c || other->isAncestorOf(c) || c->isAncestorOf(other))
                    continue;
                const QRect o(other->mapTo(w, QPoint(0, 0)), other->size());
                QVERIFY2(!r.intersects(o),
                         qPrintable(describe(c) + u" covers "_s + describe(other)));
            }
        }
        // The sales and purchase lines show every column, price and amount included, without
        // scrolling sideways (returns and stock-takes have more columns than fit; they scroll).
        const QStringList linesFit{u"YW_XSD"_s, u"YW_RKD"_s, u"YW_THD"_s};
        if (auto *grid = w->findChild<DataGrid *>(u"DBGridEh1"_s);
            grid && linesFit.contains(action)) {
            const auto rightEdge = [grid] {
                int edge = 0;
                for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
                    if (!grid->isColumnHidden(c))
                        edge =
                            std::max(edge, grid->columnViewportPosition(c) + grid->columnWidth(c));
                return edge;
            };
            QTRY_VERIFY2(rightEdge() <= grid->viewport()->width(),
                         qPrintable(u"the lines scroll sideways: %1 of %2"_s.arg(rightEdge())
                                        .arg(grid->viewport()->width())));
        }
    }

    // On a large screen the sales window uses the width: its header takes fewer rows than on a
    // small one, and the window is wider.
    void largeScreenUsesTheWidth() {
        TestShop shop;
        const auto measure = [](QSize screen) {
            Main main(screen);
            if (!QTest::qWaitForWindowExposed(main.window.get()))
                return QSize();
            QWidget *w = main.window->openChild(u"YW_XSD"_s);
            if (!w)
                return QSize();
            QCoreApplication::sendPostedEvents();
            const QWidget *number = w->findChild<QWidget *>(u"Edit_id"_s);
            const QWidget *remark = w->findChild<QWidget *>(u"DBMemo1"_s);
            return QSize(w->width(), remark->y() - number->y());
        };
        const QSize small = measure(QSize(1024, 768));
        const QSize large = measure(QSize(1920, 1080));
        QVERIFY(small.isValid() && large.isValid());
        QVERIFY2(large.width() > small.width(), qPrintable(QString::number(large.width())));
        QVERIFY2(large.height() < small.height(), qPrintable(QString::number(large.height())));
    }
};

QIMORA_DUAL_ENGINE_TEST_MAIN(tst_DocumentWindowFit)
#include "tst_DocumentWindowFit.moc"
