#ifndef ACCESSIBLEVIEW_H
#define ACCESSIBLEVIEW_H

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>

class QTextDocument;
class QTextEdit;

// What assistive technology reads of the viewer's text view. The toolkit's own
// interface reads the view's document, which is empty while a file is shown in
// parts (FileLayout); this one reads the part laid out, the screen and its
// neighbours, and puts the caret at the screen's first row. A text held whole is
// read whole.
class AccessibleView : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    // For QAccessible::installFactory().
    static QAccessibleInterface *create(const QString &className, QObject *object);

    explicit AccessibleView(QTextEdit *view);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                         int *startOffset, int *endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    QTextEdit *view() const;
    // The document that holds what is read, and the height of the view's whole
    // text at which it starts.
    const QTextDocument *shown(qreal *top = nullptr) const;
    // The row of the shown document around a position: its start and end.
    bool rowAt(int offset, int *start, int *end) const;
};

#endif
