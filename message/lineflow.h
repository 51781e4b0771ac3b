#ifndef LINEFLOW_H
#define LINEFLOW_H

#include <QtGlobal>

// Which line breaks of a text wrapped by hand at a width stay, so that its
// paragraphs flow: the bytes are taken one at a time and each line feed is decided
// as soon as what follows it tells. A break stays after a blank line and before
// one, before an indented line, after a line that ends clearly short of the width
// (the next line's first word would have fitted on it), and where a flowing
// paragraph has grown to `bound` bytes; every other break goes, becoming a space.
class LineFlow
{
public:
    struct Decision
    {
        bool kept;
        // How many bytes lie after the line feed, up to and with the byte just taken.
        int back;
    };

    // The width a text seems to be wrapped at, from its first bytes: 0 when it does
    // not look wrapped by hand.
    static int wrapWidth(const char *data, int size);

    LineFlow(int width, int bound);

    int width() const { return m_width; }
    // Takes the next byte and returns how many line feeds it decided (0 to 2),
    // oldest first.
    int take(char c, Decision *decisions);
    // Whether a line feed waits for what follows it.
    bool isDeciding() const { return m_pending; }
    // Takes bytes of a line, none a line feed, while no line feed waits: as many
    // calls of take() would, at a fraction of the cost.
    void takeWithinLine(const char *data, int size);
    // The text ends: a line feed still undecided stays.
    bool finish(Decision *decision);
    // Starts again as at the start of a text.
    void reset();

private:
    Decision decide(bool kept);

    int m_width;
    int m_bound;
    bool m_pending = false;
    int m_pendingLength = 0;
    int m_back = 0;
    int m_word = 0;
    int m_line = 0;
    bool m_ink = false;
    int m_flowBytes = 0;
};

#endif
