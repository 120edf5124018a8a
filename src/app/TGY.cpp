/*
 * Shows a picture, the product caption and the version above a button that closes the window. One
 * key combination reaches into the main window and clicks a tool button there.
 */
#include "app/TGY.h"

#include "app/AppInfo.h"
#include "app/Tform1.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

TGY::TGY(QWidget *parent) : QWidget(parent) {
    setObjectName(u"GY"_s);
    setWindowTitle(u"关于本软件"_s);
    auto *picture = new QLabel(this);
    picture->setObjectName(u"Image1"_s);
    picture->setPixmap(QPixmap(u":/images/log.jpg"_s).scaledToWidth(360, Qt::SmoothTransformation));
    auto *product = new QLabel(AppInfo::productCaption(), this);
    product->setObjectName(u"Label1"_s);
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    product->setFont(big);
    auto *version = new QLabel(AppInfo::version(), this);
    version->setObjectName(u"Label2"_s);
    auto *ok = new QPushButton(u"确定"_s, this);
    ok->setObjectName(u"Button1"_s);
    ok->setMinimumWidth(90);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addWidget(product, 0, Qt::AlignHCenter);
    layout->addWidget(version, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(ok, 0, Qt::AlignHCenter);

    // Set once the layout is complete. Equal minimum and maximum sizes also make
    // Tform1::openChild() give this window a frame of fixed size.
    setFixedSize(sizeHint());

    connect(ok, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
}

void TGY::keyPressEvent(QKeyEvent *event) {
    // Both modifiers are needed: the 0 of the main key row has no keypad modifier and goes on to
    // the base class.
    if (event->key() == Qt::Key_0 && (event->modifiers() & Qt::ControlModifier) &&
        (event->modifiers() & Qt::KeypadModifier)) {
        // click() does nothing on a disabled button, so an operator without the right to that
        // entry cannot open it this way either.
        if (Tform1 *main = Tform1::instance())
            if (auto *button = main->findChild<QAbstractButton *>(u"BitBtn4"_s))
                button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace qimora
