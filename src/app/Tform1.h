#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>

class QAction;
class QDateTime;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QTimer;

namespace qimora {

// The main window: a multiple-document frame with the menu MainMenu1, the tool-bar column, the
// header with the company name, the background picture and the status bar with the operator and
// the clock. Every business window opens as a child from a menu entry (at most one window of a
// kind; a second click brings it forward; closing destroys it). Other windows open windows by
// triggering the entry's action, so the operator's rights apply to them too: a disabled action
// ignores every trigger.
class Tform1 final : public QMainWindow {
    Q_OBJECT
public:
    // Dialog: creation runs the login dialog (start-up). CurrentSession: the session is already
    // signed in (tests, embedding).
    enum class SignInMode { Dialog, CurrentSession };

    explicit Tform1(SignInMode mode = SignInMode::Dialog, QWidget *parent = nullptr);
    ~Tform1() override;
    Q_DISABLE_COPY_MOVE(Tform1)

    static Tform1 *instance();
    // False when the sign-in was cancelled: the window must not be used.
    bool signedIn() const { return m_signedIn; }

    // The menu entry (or top menu, or separator) of that objectName.
    QAction *action(const QString &name) const;
    // Every entry of MainMenu1 in menu order, top menus and separators included.
    QStringList menuNames() const;

    // Opens the child window of a menu entry, or brings the open one forward. nullptr when no
    // window is registered for the entry, the operator's rights deny the entry, or the window
    // could not be created. Triggering the entry's action does the same.
    QWidget *openChild(const QString &actionName);
    // The open child window of an entry, or nullptr.
    QWidget *child(const QString &actionName) const;
    // A window kept alive (created at start-up or at its first use), or nullptr.
    QWidget *longLived(const QString &className) const;
    // Creates the long-lived windows the modules registered, hidden.
    void createLongLivedWindows();

    // Enables the menu entries by the operator's rights (run once, at the first showing).
    void ApplyMenuRights();
    // Reads the company row again: header name and background picture.
    void refreshCompany();

    QString operatorPanelText() const;
    QString clockPanelText() const;
    // The clock's text for a moment: short date, long time, weekday name.
    static QString clockText(const QDateTime &moment);
    QMdiArea *mdiArea() const { return m_mdi; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void buildFrame();
    void runEntry(const QString &name);
    void showKeptAlive(const QString &className, const QString &actionName);
    // Once the signed-in window shows: the menu rights, the sign-in reminder, the birthdays.
    void applyRightsAndRemind();
    void updateClock();   // Timer1: the clock panel
    void startUpdater();  // N8 "软件升级"
    void showImportExport();
    void setBackground(const QPixmap &picture);

    bool m_signedIn = false;
    bool m_shown = false;
    QHash<QString, QAction *> m_actions;
    QSet<QString> m_denied;  // entries the operator's rights disable
    QStringList m_menuNames;
    QHash<QString, QPointer<QMdiSubWindow>> m_children;
    QHash<QString, QPointer<QWidget>> m_longLived;
    QMdiArea *m_mdi = nullptr;
    QSet<QObject *> m_closing;  // child windows answering their Close event just now
    QSet<QObject *> m_closed;   // child windows that closed, their frames following
    QLabel *m_background = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_companyName = nullptr;
    QLabel *m_operatorPanel = nullptr;
    QLabel *m_clockPanel = nullptr;
    QTimer *m_timer = nullptr;
};

}  // namespace qimora
