#pragma once

// FlowLayout: the rows of a document window (tool bar, header fields, the figures and buttons at
// the bottom) that wrap into more rows when the window is narrow and use the width when it is
// wide: the same controls in the same order, only the number of rows changes.
//
// - addField(caption, control): a caption and its control, never parted by a wrap.
// - addStretch(): a gap that takes the spare width of its row; what follows it keeps to the right
//   end of its row (the approval buttons, the account boxes of the tool bar).
// - Columns mode (setColumns(true)), for the header: the fields lie in columns of one width, as
//   many as fit, their captions of one width, so that the boxes line up; a field may span several
//   columns (the party), and a filling field takes the rest of its row (the remark).
// - Plain mode: items at their preferred width, left to right.
// The layout has a height for its width, so the window grows downwards as it wraps.

#include <QLayout>
#include <QList>

class QHBoxLayout;

namespace qimora {

class FlowLayout : public QLayout {
    Q_OBJECT

public:
    explicit FlowLayout(QWidget *parent = nullptr);
    ~FlowLayout() override;
    Q_DISABLE_COPY_MOVE(FlowLayout)

    enum class Span { Fixed, Fill };

    void setColumns(bool on);
    bool columns() const { return m_columns; }

    // A caption (may be null) with its control(s); span columns in columns mode.
    void addField(QWidget *caption, QWidget *control, int span = 1, Span fill = Span::Fixed);
    void addField(QWidget *caption, QLayout *controls, int span = 1, Span fill = Span::Fixed);
    void addStretch();

    // QLayout
    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    struct Entry {
        QLayoutItem *item = nullptr;
        int span = 1;
        bool fill = false;
        bool stretch = false;
    };
    // Places the entries in rect (only measures unless apply); returns the height used.
    int arrange(const QRect &rect, bool apply) const;
    int columnWidth() const;
    int hSpacing() const;
    int vSpacing() const;
    void addFieldBox(QWidget *caption, QHBoxLayout *box, int span, Span fill);
    void alignCaption(QWidget *caption);

    QList<Entry> m_entries;
    QList<QWidget *> m_captions;
    bool m_columns = false;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

}  // namespace qimora
