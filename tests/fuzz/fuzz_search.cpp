// SPDX-License-Identifier: GPL-3.0-or-later
// Any text and find text: the search key keeps its promises, and Find selects
// an occurrence by the rules, or says there is none only when there is none.
//
// Input: one byte of flags (forward, Match Case, Match Alef Hamza YehKeh, a
// selection), two bytes each of cursor position and anchor, one byte with the
// length of the find text, then UTF-16 code units: the find text, then the
// document.
#include "search/searchkey.h"
#include "tests/testsupport.h"

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "violated: %s\n", what);
        std::abort();
    }
}

MainWindow *window = nullptr;
ModalAnswerer *modals = nullptr;

// The key of each code point on its own (a surrogate pair is one, an unpaired
// surrogate another), joined.
QString keyByCodePoints(const QString &text, bool matchCase, bool matchVariants)
{
    QString key;
    for (int i = 0; i < text.size();) {
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        key += searchKeyOf(text.mid(i, length), matchCase, matchVariants);
        i += length;
    }
    return key;
}

void checkKey(const QString &text)
{
    for (int options = 0; options < 4; ++options) {
        const bool matchCase = options & 1;
        const bool matchVariants = options & 2;
        const QString key = searchKeyOf(text, matchCase, matchVariants);
        check(key.size() == text.size(), "the key is not as long as its text");
        check(key == searchKeyOf(text, matchCase, matchVariants, KeyCodePath::Portable),
              "the key differs between the vector and the portable code");
        check(searchKeyOf(key, matchCase, matchVariants) == key, "the key of a key is another key");
        check(key == keyByCodePoints(text, matchCase, matchVariants), "the key is not made code point by code point");
        check(!(matchCase && matchVariants) || key == text, "with both options on the key is not the text");
    }
}

void checkFind(const QString &document, const QString &findText, uchar flags, int position, int anchor)
{
    const bool forward = flags & 1;
    Ui_MainWindow *ui = MainWindowProbe::ui(*window);
    ui->textEdit->setPlainText(document);
    ui->plainFind->setPlainText(findText);
    MainWindowProbe::setMatchOptions(*window, flags & 2, flags & 4);

    QTextCursor cursor = ui->textEdit->textCursor();
    const int end = ui->textEdit->document()->characterCount() - 1;
    cursor.setPosition(qMin(anchor, end));
    cursor.setPosition(qMin(position, end), flags & 8 ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    ui->textEdit->setTextCursor(cursor);
    const QTextCursor before = ui->textEdit->textCursor();

    modals->seen.clear();
    MainWindowProbe::findMatch(*window, forward);
    QCoreApplication::processEvents();
    const QTextCursor after = ui->textEdit->textCursor();

    const QString key = MainWindowProbe::searchKey(*window, ui->textEdit->toPlainText());
    const QString pattern = MainWindowProbe::searchKey(*window, ui->plainFind->toPlainText());
    const bool messageShown = !modals->seen.isEmpty();
    if (pattern.isEmpty() || messageShown) {
        check(after.anchor() == before.anchor() && after.position() == before.position(), "a failed find moved the cursor");
        check(pattern.isEmpty() != messageShown, "an empty find text showed the message");
        check(pattern.isEmpty() || !key.contains(pattern), "the message showed while the text holds the find text");
        return;
    }
    const int found = after.anchor();
    check(after.position() == found + pattern.size(), "the selection is not as long as the find text's key");
    check(key.midRef(found, pattern.size()) == pattern, "the selection is not an occurrence");
    const int start = before.selectionStart();
    if (forward) {
        const int from = before.hasSelection() ? start + 1 : start;
        if (found < from)
            check(from > key.size() || key.indexOf(pattern, from) < 0, "wrapped past an occurrence ahead");
        else
            check(key.indexOf(pattern, from) == found, "skipped an occurrence ahead");
    } else if (start > 0) {
        if (found >= start)
            check(key.lastIndexOf(pattern, start - 1) < 0, "wrapped past an occurrence behind");
        else
            check(key.lastIndexOf(pattern, start - 1) == found, "skipped an occurrence behind");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: torn down by exit handlers, after parts of the toolkit
    // are gone already, the window's floating panel would crash.
    new QApplication(*argc, *argv);
    modals = new ModalAnswerer;
    window = new MainWindow;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 6)
        return 0;
    const uchar flags = data[0];
    const int position = data[1] | data[2] << 8;
    const int anchor = data[3] | data[4] << 8;
    const int findLength = data[5];
    QString units;
    for (size_t i = 6; i + 1 < size; i += 2)
        units += QChar(char16_t(data[i] | data[i + 1] << 8));
    const QString findText = units.left(findLength);
    const QString document = units.mid(findLength);

    checkKey(units);
    checkFind(document, findText, flags, position, anchor);
    return 0;
}
