// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/linewindow.h"

#include <QTextLayout>

#include <QtGui/private/qtextengine_p.h>

QTextLine createFirstLineAt(QTextLayout *layout, int position)
{
    layout->clearLayout();
    QTextEngine *engine = layout->engine();
    // A layout ended once takes new lines again as if begun, glyphs kept.
    if (engine->layoutData)
        engine->layoutData->layoutState = QTextEngine::InLayout;
    QTextLine line = layout->createLine();
    if (line.isValid())
        engine->lines[line.lineNumber()].from = position;
    return line;
}

void dropFirstLines(QTextLayout *layout, int count)
{
    QTextEngine *engine = layout->engine();
    engine->lines.remove(0, qBound(0, count, engine->lines.size()));
}

QString textLaidOut(const QTextLayout *layout)
{
    const QTextEngine *engine = layout->engine();
    return engine->layoutData ? engine->layoutData->string : QString();
}
