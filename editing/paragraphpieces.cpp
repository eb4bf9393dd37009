// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/paragraphpieces.h"

#include "editing/bidiformatting.h"
#include "editing/textlines.h"

#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A paragraph laid out in part is cut into pieces of about this many characters.
constexpr int pieceLength = 4096;

// The toolkit's text coordinates end at 2^25 px; pieces never go past that.
constexpr qreal coordinateLimit = (1 << 25) - 100000;

bool hindersCuts(QChar c)
{
    return c == QLatin1Char('\t') || c == QChar::LineSeparator;
}

bool isStrongIn(const QString &text, int position, Qt::LayoutDirection direction)
{
    uint character = text.at(position).unicode();
    if (QChar::isHighSurrogate(character) && position + 1 < text.size())
        character = QChar::surrogateToUcs4(text.at(position), text.at(position + 1));
    const QChar::Direction kind = QChar::direction(character);
    return direction == Qt::RightToLeft ? kind == QChar::DirR || kind == QChar::DirAL : kind == QChar::DirL;
}

// The first place at or after `from` where a paragraph of `direction` can be
// cut without changing the order its characters are shown in, or -1: after a
// space and before a letter of the paragraph's direction, outside any explicit
// embedding. Both sit at the paragraph's own level, so no run reordered as one
// reaches across, and the glyphs on either side are those of the whole line.
// The text is read from `start`, a place outside any embedding.
int nextCleanCut(const QString &text, int start, int from, Qt::LayoutDirection direction)
{
    int depth = 0;
    for (int i = start; i < text.size(); ++i) {
        if (i >= from && i > 0 && depth == 0 && breaksAsSpace(text.at(i - 1)) && isStrongIn(text, i, direction))
            return i;
        depth = qMax(0, depth + embeddingStep(text.at(i)));
    }
    return -1;
}

// Ends `line` at `cut`, or where the toolkit can end it first after that, by
// the number of glyphs it is given; returns where it ends.
int endLineAt(QTextLine &line, int cut)
{
    const int start = line.textStart();
    const auto endWith = [&line, start](int columns) {
        line.setNumColumns(columns);
        return start + line.textLength();
    };
    int before = 0;      // a number of glyphs that ends the line before the cut
    int atOrAfter = -1;  // the least known to end it at the cut or after
    int columns = qMax(1, cut - start);
    for (;;) {
        const int end = endWith(columns);
        if (end == cut)
            return end;
        if (end < cut)
            before = columns;
        else
            atOrAfter = columns;
        if (atOrAfter >= 0 && atOrAfter - before <= 1)
            return endWith(atOrAfter);
        columns = atOrAfter < 0 ? columns * 2 : before + (atOrAfter - before) / 2;
    }
}

// Ends `line`, which starts outside any embedding, at the first clean cut at
// or after `from`, or at the end of the text.
int endPieceAt(QTextLine &line, const QString &text, int from, Qt::LayoutDirection direction)
{
    const int start = line.textStart();
    for (int cut = nextCleanCut(text, start, from, direction); cut >= 0;) {
        const int end = endLineAt(line, cut);
        if (end == cut)
            return end;
        cut = nextCleanCut(text, start, end, direction);
    }
    line.setNumColumns(std::numeric_limits<int>::max());
    return line.textStart() + line.textLength();
}

// How wide the spaces a piece ends with are. The toolkit lets them hang past
// the line's text, to its right left to right, to its left right to left,
// where the caret at the line's end stands; it keeps that caret from going
// left of 0, so it is asked with the line well away from it.
qreal trailingSpaceOf(QTextLine &line, bool rightToLeft)
{
    const QPointF position = line.position();
    const qreal away = 1e5; // far more than any trailing spaces, well inside the coordinates
    line.setPosition(QPointF(away, position.y()));
    const qreal end = line.cursorToX(line.textStart() + line.textLength()) - away;
    line.setPosition(position);
    return qMax<qreal>(0, rightToLeft ? -end : end - line.horizontalAdvance());
}

bool isRightToLeft(const QTextLayout *layout)
{
    return layout->textOption().textDirection() == Qt::RightToLeft;
}

} // namespace

bool cutsIntoPieces(const QString &text)
{
    return std::none_of(text.cbegin(), text.cend(), hindersCuts);
}

bool addPieces(QTextLayout *layout, const QString &text, qreal lineWidth, qreal untilLeft, qreal untilRight,
               int untilPosition)
{
    const Qt::LayoutDirection direction = layout->textOption().textDirection();
    const bool rightToLeft = direction == Qt::RightToLeft;
    const int textLength = text.size();
    int count = layout->lineCount();
    int end = 0;
    qreal right = 0; // where the first piece ends, right to left
    qreal edge = 0;  // the far edge of the last piece: its right one left to right
    if (count > 0) {
        const QTextLine first = layout->lineAt(0);
        end = endOf(layout->lineAt(count - 1));
        right = first.x() + first.horizontalAdvance();
        QTextLine last = layout->lineAt(count - 1);
        edge = rightToLeft ? last.x() - trailingSpaceOf(last, true)
                           : last.x() + last.horizontalAdvance() + trailingSpaceOf(last, false);
    }
    const auto reached = [&] { return rightToLeft ? edge <= untilLeft : edge >= untilRight; };
    const auto roomLeft = [&] { return rightToLeft ? right - edge < coordinateLimit - 100000 : edge < coordinateLimit; };
    while (end < textLength && (count == 0 || !reached() || end <= untilPosition) && roomLeft()) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        const int start = end;
        end = endPieceAt(line, text, start + pieceLength, direction);
        const qreal trailing = trailingSpaceOf(line, rightToLeft);
        const qreal advance = line.horizontalAdvance() + trailing;
        if (!rightToLeft) {
            line.setPosition(QPointF(edge, 0));
            edge += advance;
        } else {
            if (edge - advance < 0 || count == 0) {
                // The paragraph is wider than thought: the estimate of what is
                // left grows by a tenth, so that it is seldom moved again.
                constexpr qreal tenthMore = 1.1;
                const qreal perCharacter = (right - edge + advance) / qMax(1, end);
                const qreal wider = qMin(coordinateLimit, std::ceil(right - edge + advance
                                                                     + tenthMore * perCharacter * (textLength - end)));
                shiftLines(layout, wider - right);
                edge += wider - right;
                right = wider;
            }
            edge -= advance;
            line.setPosition(QPointF(edge + trailing, 0));
        }
        ++count;
    }
    const bool complete = end >= textLength;
    if (complete && rightToLeft) {
        // As one line is, the overhang of its last glyph included.
        const QTextLine last = layout->lineAt(count - 1);
        const qreal width = right - edge + last.naturalTextWidth() - last.horizontalAdvance();
        shiftLines(layout, qMax(width, lineWidth) - right);
    }
    // The pieces share one baseline, as the characters of one line do.
    qreal ascent = 0;
    for (int i = 0; i < count; ++i)
        ascent = qMax(ascent, layout->lineAt(i).ascent());
    for (int i = 0; i < count; ++i) {
        QTextLine line = layout->lineAt(i);
        line.setPosition(QPointF(line.x(), ascent - line.ascent()));
    }
    return complete;
}

bool piecesReach(const QTextLayout *layout, qreal untilLeft, qreal untilRight, int untilPosition)
{
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const bool reached = isRightToLeft(layout) ? last.x() <= untilLeft
                                               : last.x() + last.horizontalAdvance() >= untilRight;
    return reached && endOf(last) > untilPosition;
}

qreal widthOfPieces(const QTextLayout *layout, int textLength, bool partial)
{
    const int count = layout->lineCount();
    const QTextLine first = layout->lineAt(0);
    QTextLine last = layout->lineAt(count - 1);
    if (isRightToLeft(layout))
        return first.x() + first.horizontalAdvance();
    if (!partial)
        return last.x() + last.naturalTextWidth();
    const qreal reached = last.x() + last.horizontalAdvance() + trailingSpaceOf(last, false);
    const int end = endOf(last);
    return reached + reached / qMax(1, end) * (textLength - end);
}

// The highest ascent, leading included, above the baseline, the deepest
// descent below it, rounded as the toolkit rounds a line's height.
qreal heightOfPieces(const QTextLayout *layout)
{
    qreal ascent = 0;
    qreal above = 0;
    qreal below = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        ascent = qMax(ascent, line.ascent());
        above = qMax(above, line.ascent() + line.leading());
        below = qMax(below, line.descent());
    }
    return qMax(std::ceil(above + below), std::ceil(ascent + below) + qMax<qreal>(0, above - ascent));
}

int hitInPieces(const QTextLayout *layout, qreal x, Qt::HitTestAccuracy accuracy)
{
    QTextLine nearest = layout->lineAt(0);
    qreal distance = std::numeric_limits<qreal>::max();
    for (int i = 0; i < layout->lineCount() && distance > 0; ++i) {
        const QTextLine line = layout->lineAt(i);
        const qreal away = qMax<qreal>(0, qMax(line.x() - x, x - line.x() - line.naturalTextWidth()));
        if (away < distance) {
            nearest = line;
            distance = away;
        }
    }
    if (accuracy == Qt::ExactHit && distance > 0)
        return -1;
    // Right to left, the toolkit finds the place under a point as if the
    // spaces hanging at the line's left were not there.
    const qreal shift = isRightToLeft(layout) ? trailingSpaceOf(nearest, true) : 0;
    const auto cursorMode = accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters;
    return nearest.xToCursor(x + shift, cursorMode);
}
