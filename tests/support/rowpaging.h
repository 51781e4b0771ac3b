#ifndef ROWPAGING_H
#define ROWPAGING_H

class QTextEdit;

// Where a page turn of a text view should go, by the rule the programs follow:
// a page less two single steps, shortened to the last row that starts within it
// (down) or lengthened to the first row that starts at or after its end (up), the
// top of the text above the first row, and the bar's ends beyond them.
namespace RowPaging {

int expected(const QTextEdit *view, int from, bool down);

} // namespace RowPaging

#endif
