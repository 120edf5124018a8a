#pragma once

#include <QMessageBox>
#include <QString>

namespace qimora {

// One message or question as shown to the operator.
struct PromptRequest {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // The window that asked, or any widget of it; nullptr: the window the operator works in.
    QWidget *parent = nullptr;
};

// Shows the request and returns the button chosen. Tests install a scripted one.
class PromptHandler {
public:
    virtual ~PromptHandler() = default;
    virtual QMessageBox::StandardButton show(const PromptRequest &request) = 0;
};

// Every message box of the program goes through here: a modal QMessageBox whose window title is
// the caption and whose text is the message. The box belongs to the window that asked (the
// top-level window of the widget given), else to the open modal dialog, the active window, the
// program's window that stays on top or the main window, in that order; while any window of the
// program stays on top, the box stays on top too, so that no box opens under one of them. A
// message that carries the failure of a server out of reach (DbError::unreachableText()) shows
// that failure alone.
class Prompt {
public:
    static QString defaultCaption();  // "提示"
    // The application's title.
    static QString appTitle();
    static void setAppTitle(const QString &title);

    static void info(const QString &text, const QString &caption = defaultCaption(),
                     QWidget *parent = nullptr);
    static void warning(const QString &text, const QString &caption = defaultCaption(),
                        QWidget *parent = nullptr);
    static void error(const QString &text, const QString &caption = defaultCaption(),
                      QWidget *parent = nullptr);
    // A plain message (a success): the application's title as caption, no icon.
    static void plain(const QString &text, QWidget *parent = nullptr);
    // A question; returns the button chosen.
    static QMessageBox::StandardButton ask(
        const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
        const QString &caption = defaultCaption(),
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
        QWidget *parent = nullptr);
    static bool yes(const QString &text, const QString &caption = defaultCaption(),
                    QWidget *parent = nullptr) {
        return ask(text, QMessageBox::Yes | QMessageBox::No, caption, QMessageBox::NoButton,
                   parent) == QMessageBox::Yes;
    }

    static QMessageBox::StandardButton show(const PromptRequest &request);
    // Gives the box the request's default button, Chinese button texts and a width that shows
    // the whole caption.
    static void prepare(QMessageBox &box, const PromptRequest &request);
    // The window a box for the request belongs to, and whether it must stay on top.
    static QWidget *owner(const PromptRequest &request);
    static bool staysOnTop(const QWidget *owner);

    // nullptr restores the real message boxes.
    static void setHandler(PromptHandler *handler);
};

}  // namespace qimora
