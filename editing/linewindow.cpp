// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/linewindow.h"

#include "document/qtrelease.h"

#include <QTextLayout>

namespace {

// Shared by the whole process and not guarded by a lock.
bool turnedOff = false;

} // namespace

void setLinesCanBeginAnywhere(bool allowed)
{
    turnedOff = !allowed;
}

#if QT_VERSION == KIVO_PRIVATE_QT_RELEASE

#include <QtGui/private/qtextengine_p.h>

#include <vector>

bool linesCanBeginAnywhere()
{
    // The release is compared once, at the first call, but `turnedOff` is read each time, so
    // setLinesCanBeginAnywhere() takes effect at the next call.
    static const bool sameRelease = runsOnTheQtItWasBuiltWith();
    return sameRelease && !turnedOff;
}

QTextLine createFirstLineAt(QTextLayout *layout, int position)
{
    layout->clearLayout();
    QTextEngine *engine = layout->engine();
    // A layout ended once takes new lines again as if begun, glyphs kept.
    if (engine->layoutData)
        engine->layoutData->layoutState = QTextEngine::InLayout;
    QTextLine line = layout->createLine();
    // With no lines before it the new line starts at 0, so its start is overwritten here, before
    // the caller gives it a width and its text is fitted from there. An invalid line has no entry
    // to change.
    if (line.isValid())
        engine->lines[line.lineNumber()].from = position;
    return line;
}

void dropFirstLines(QTextLayout *layout, int count)
{
    QTextEngine *engine = layout->engine();
    // The count is kept within the lines there are, as a larger one would remove past the end. The
    // lines left are renumbered from 0 but keep their heights in the layout.
    engine->lines.remove(0, qBound(0, count, engine->lines.size()));
}

QString textLaidOut(const QTextLayout *layout)
{
    const QTextEngine *engine = layout->engine();
    return engine->layoutData ? engine->layoutData->string : QString();
}

bool endLineAt(QTextLayout *layout, int lineNumber, int end)
{
    QTextEngine *engine = layout->engine();
    QTextLine line = layout->lineAt(lineNumber);
    // Saved because laying out by a number of characters replaces the width. For a line from 100
    // to be ended at 140, 40 columns are asked for; if it ends at 138 instead, the result is
    // false.
    const QFixed width = engine->lines.at(lineNumber).width;
    line.setNumColumns(end - line.textStart());
    engine->lines[lineNumber].width = width;
    return line.textStart() + line.textLength() == end;
}

struct KeptLines::Lines
{
    std::vector<QScriptLine> lines;
};

// Copies the lines before clearing them. The layout is only pointed to, so it must outlive this
// object; if putBack() is not called, the copies are lost with it.
KeptLines::KeptLines(QTextLayout *layout)
    : layout(layout)
    , lines(std::make_unique<Lines>())
{
    QTextEngine *engine = layout->engine();
    lines->lines.assign(engine->lines.cbegin(), engine->lines.cend());
    engine->lines.clear();
}

KeptLines::~KeptLines() = default;

// Appends after the lines laid out meanwhile: with `dy` 15, a line at 40 goes to 55. The copies
// are then cleared, so a second call adds nothing.
void KeptLines::putBack(qreal dy)
{
    QTextEngine *engine = layout->engine();
    const QFixed shift = QFixed::fromReal(dy);
    for (QScriptLine &line : lines->lines) {
        line.y += shift;
        engine->lines.append(line);
    }
    lines->lines.clear();
}

#else

// Built with another release of the toolkit: linesCanBeginAnywhere() is false,
// and nothing below is called.

bool linesCanBeginAnywhere()
{
    return false;
}

QTextLine createFirstLineAt(QTextLayout *layout, int)
{
    layout->clearLayout();
    return layout->createLine();
}

void dropFirstLines(QTextLayout *, int) {}

QString textLaidOut(const QTextLayout *)
{
    return QString();
}

bool endLineAt(QTextLayout *, int, int)
{
    return false;
}

// Empty, but still defined, since the destructor below needs the complete type for its unique_ptr,
// which stays null here.
struct KeptLines::Lines
{
};

KeptLines::KeptLines(QTextLayout *layout)
    : layout(layout)
{
}

KeptLines::~KeptLines() = default;

void KeptLines::putBack(qreal) {}

#endif
