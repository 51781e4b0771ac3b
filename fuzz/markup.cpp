// A script's markup as a text view takes it (TextGuard::setText): any bytes, as
// UTF-8, laid out in the device's view and painted. An input the guard lets through
// and whose layout then takes longer than the fuzzer's time-out per input is a
// finding, as a crash is.
#include "fuzzapplication.h"
#include "textguard.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextEdit>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    makeFuzzApplication("fuzz_markup");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    QTextEdit view;
    view.resize(600, 800);
    view.setWordWrapMode(TextGuard::wrapMode(text));
    TextGuard::setText(&view, text);
    view.document()->setTextWidth(600);
    view.document()->documentLayout()->documentSize();
    QImage picture(view.size(), QImage::Format_RGB32);
    QPainter painter(&picture);
    view.render(&painter);
    return 0;
}
