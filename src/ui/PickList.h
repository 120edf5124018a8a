#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace qimora {

// A window that receives the row picked in a shared pick list (customers "Txzkh", suppliers
// "Txzghs", items "Txz_xm", goods). It writes what it needs of the row into its own boxes and
// runs its own follow-up (a lookup, "the party is chosen" marks).
class PickReceiver {
public:
    virtual ~PickReceiver() = default;
    // listName: the class name of the pick list ("Txzkh"); row: every column of the picked row
    // keyed by lower-case field name ("bm", "mc", "zhye", "syjf", ...).
    virtual void receivePick(const QString &listName, const QVariantMap &row) = 0;
};

// The base of the shared pick lists: a modal dialog told by a caller tag who opened it. Each
// list holds one tag table (tag -> class name of the receiving window); adding a caller is one
// addCaller() row. On a pick the receiving window is found among the open windows of the program
// (the main window's child windows and the long-lived windows) by its class name and handed the
// row through PickReceiver. A tag outside the table writes nothing and only closes the list.
//
// Callers reach a long-lived list through the main window and cast it here:
//     if (auto *list = qobject_cast<PickList *>(Tform1::instance()->longLived("Txzkh")))
//         list->openFor("TXSD");
class PickList : public QDialog {
    Q_OBJECT

public:
    explicit PickList(const QString &listName, QWidget *parent = nullptr);
    ~PickList() override;
    Q_DISABLE_COPY_MOVE(PickList)

    QString listName() const { return m_listName; }

    // Sets the caller tag, prepares the list (prepareToShow) and runs it modally. Returns true
    // when a row was picked and handed to a receiver.
    bool openFor(const QString &tag);
    QString callerTag() const { return m_tag; }
    // Only sets the tag (for a list shown some other way).
    void setCallerTag(const QString &tag) { m_tag = tag; }

    // The tag table.
    void addCaller(const QString &tag, const QString &receiverClass);
    // The receiver of a tag; a tag outside the table gets the default receiver (none unless set).
    QString receiverClass(const QString &tag) const;
    QStringList callerTags() const;
    // The window that receives picks for every tag outside the table ("" : nobody).
    void setDefaultReceiver(const QString &receiverClass) { m_defaultReceiver = receiverClass; }

    // Hands row to the receiver of the current tag and closes the list. Returns true when a
    // receiver took it.
    bool deliver(const QVariantMap &row);
    // The last row picked (also when no receiver took it).
    QVariantMap lastPick() const { return m_lastPick; }

    // The open window of that class name (namespace ignored), or nullptr. Searches the top-level
    // windows and their child windows; the finder set below is asked first.
    static QWidget *findWindow(const QString &className);
    // Lets the main window answer findWindow (nullptr-returning finder: fall back to the search).
    static void setWindowFinder(std::function<QWidget *(const QString &className)> finder);

protected:
    // Called by openFor before the list is shown: reopen the rows, empty the filter...
    virtual void prepareToShow() {}

private:
    struct Caller {
        QString tag;
        QString receiverClass;
    };
    QString m_listName;
    QString m_tag;
    QList<Caller> m_callers;
    QString m_defaultReceiver;
    QVariantMap m_lastPick;
    bool m_delivered = false;
};

}  // namespace qimora
