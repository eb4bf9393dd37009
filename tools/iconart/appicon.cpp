// SPDX-License-Identifier: GPL-3.0-or-later
#include "appicon.h"

#include "canvas.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

namespace {

// The detailed drawing is laid out on a 256 unit grid, the simplified one on a
// 16 unit grid whose whole and half units land on pixel edges and centres at
// both 16 and 32 pixels.
constexpr qreal DetailedGrid = 256;
// Both grids are qreal so that size / grid keeps its fraction: 48 / 256 gives 0.1875, where whole
// numbers would give 0.
constexpr qreal SimplifiedGrid = 16;
// Inclusive: of the published sizes, 32 and 16 get the simplified drawing, 48 and up the detailed
// one.
constexpr int LargestSimplifiedSize = 32;

const QColor PageOutline(0x4a, 0x55, 0x63);
const QColor PageTop(0xff, 0xff, 0xff);
const QColor PageBottom(0xe9, 0xed, 0xf2);
const QColor CoverBlue(0x2b, 0x6c, 0xd4);
const QColor RulingBlue(0x8c, 0xae, 0xe2);
const QColor MarginRed(0xe0, 0x5a, 0x5a);
const QColor HoleShade(0x1a, 0x2a, 0x40);
const QColor WireGrey(0x8b, 0x94, 0x9f);
const QColor WireShine(0xe4, 0xe8, 0xec);
const QColor Shadow(0, 0, 0, 48);

const QColor PencilOutline(0x4d, 0x39, 0x14);
const QColor PencilLight(0xff, 0xe0, 0x5c);
const QColor PencilYellow(0xf8, 0xc0, 0x14);
const QColor PencilDark(0xdc, 0x98, 0x00);
const QColor Wood(0xf2, 0xc9, 0x92);
const QColor Graphite(0x35, 0x35, 0x38);
const QColor Ferrule(0xc4, 0xca, 0xd1);
const QColor FerruleGroove(0x86, 0x8f, 0x9a);
const QColor Eraser(0xee, 0x85, 0x97);

// Proportions of a pencil lying along the x axis, its point at the origin.
struct PencilMeasures {
    // From the point to the eraser's far end. Wood, ferrule and eraser are slices of this length
    // and the painted body gets what is left, so their sum must stay below it.
    qreal length;
    qreal width;
    qreal woodLength;
    // Lies inside woodLength, so it takes nothing from the body.
    qreal graphiteLength;
    qreal ferruleLength;
    qreal eraserLength;
    qreal outlineWidth;
};

qreal bodyEnd(const PencilMeasures &m)
{
    return m.length - m.ferruleLength - m.eraserLength;
}

QPolygonF woodCone(const PencilMeasures &m)
{
    const qreal half = m.width / 2;
    return QPolygonF({QPointF(0, 0), QPointF(m.woodLength, -half), QPointF(m.woodLength, half)});
}

QPolygonF graphitePoint(const PencilMeasures &m)
{
    // Similar triangles keep the graphite's slanted edges on those of the cone: 17 * 15 / 46 is
    // about 5.5 on the detailed pencil. woodLength must not be zero.
    const qreal half = m.width / 2 * m.graphiteLength / m.woodLength;
    return QPolygonF({QPointF(0, 0), QPointF(m.graphiteLength, -half), QPointF(m.graphiteLength, half)});
}

QPainterPath eraserShape(const PencilMeasures &m)
{
    const qreal half = m.width / 2;
    const qreal radius = m.width / 4;
    const qreal start = m.length - m.eraserLength;
    QPainterPath shape;
    // Starts under the ferrule so only the far end shows its rounded corners.
    shape.addRoundedRect(QRectF(start - radius, -half, m.eraserLength + radius, m.width), radius, radius);
    return shape;
}

// Joins cone, barrel and eraser into one contour. The barrel runs on to the eraser's start and
// overlaps the hidden end of the eraser shape; simplified() merges the overlap, so stroking the
// path draws no edge across the pencil and filling it leaves no hole.
QPainterPath pencilSilhouette(const PencilMeasures &m)
{
    const qreal half = m.width / 2;
    QPainterPath silhouette;
    silhouette.addPolygon(woodCone(m));
    silhouette.addRect(QRectF(m.woodLength, -half, m.length - m.eraserLength - m.woodLength, m.width));
    silhouette.addPath(eraserShape(m));
    return silhouette.simplified();
}

// Splits the width into three equal strips, the lightest at negative y. Once the pencil is turned
// by -45 degrees, that side faces the upper left.
void drawFacetedBody(QPainter &painter, const PencilMeasures &m)
{
    const qreal facet = m.width / 3;
    const qreal top = -m.width / 2;
    const qreal length = bodyEnd(m) - m.woodLength;
    painter.fillRect(QRectF(m.woodLength, top, length, facet), PencilLight);
    painter.fillRect(QRectF(m.woodLength, top + facet, length, facet), PencilYellow);
    painter.fillRect(QRectF(m.woodLength, top + 2 * facet, length, facet), PencilDark);
}

void drawFerrule(QPainter &painter, const PencilMeasures &m)
{
    const qreal start = bodyEnd(m);
    const qreal half = m.width / 2;
    painter.fillRect(QRectF(start, -half, m.ferruleLength, m.width), Ferrule);
    painter.setPen(QPen(FerruleGroove, m.outlineWidth * 0.8, Qt::SolidLine, Qt::FlatCap));
    for (const qreal at : {start + m.ferruleLength / 3, start + 2 * m.ferruleLength / 3})
        painter.drawLine(QPointF(at, -half), QPointF(at, half));
}

// Call it after the fills, since its strokes cover the seams between them. withJoints adds both
// ends of the ferrule; with a ferrule of length 0 the two lines would coincide.
void drawPencilOutline(QPainter &painter, const PencilMeasures &m, bool withJoints)
{
    const qreal half = m.width / 2;
    QPen pen(PencilOutline, m.outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pencilSilhouette(m));
    painter.drawLine(QPointF(m.woodLength, -half), QPointF(m.woodLength, half));
    if (withJoints) {
        painter.drawLine(QPointF(bodyEnd(m), -half), QPointF(bodyEnd(m), half));
        const qreal eraserStart = m.length - m.eraserLength;
        painter.drawLine(QPointF(eraserStart, -half), QPointF(eraserStart, half));
    }
}

void drawDetailedPencil(QPainter &painter)
{
    const PencilMeasures m{200, 34, 46, 15, 22, 28, 3.5};
    painter.save();
    // Puts the pencil's point on the page. The turn below then sends the x axis up and to the
    // right, so the far end lands near (239, 73).
    painter.translate(98, 214);
    painter.rotate(-45);

    painter.save();
    // The offset is given in the turned frame: (3, 9) comes out as about 8.5 right and 4.2 down on
    // the icon.
    painter.translate(3, 9); // shadow cast down and to the right, like the page's
    painter.fillPath(pencilSilhouette(m), Shadow);
    painter.restore();

    painter.fillPath(eraserShape(m), Eraser);
    drawFacetedBody(painter, m);
    drawFerrule(painter, m);
    // drawFerrule leaves its groove pen set, which would otherwise stroke the cone and the
    // graphite.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Wood);
    painter.drawPolygon(woodCone(m));
    painter.setBrush(Graphite);
    painter.drawPolygon(graphitePoint(m));
    drawPencilOutline(painter, m, true);
    painter.restore();
}

void drawSimplifiedPencil(QPainter &painter)
{
    const PencilMeasures m{11, 3.2, 3, 1.3, 0, 2, 0.5};
    painter.save();
    painter.translate(6, 14.5);
    painter.rotate(-45);
    // With no ferrule here, the body has to hide the eraser's near corners: the eraser shape
    // begins at 8.2 and the body, filled next, reaches 9.
    painter.fillPath(eraserShape(m), Eraser);
    painter.fillRect(QRectF(m.woodLength, -m.width / 2, bodyEnd(m) - m.woodLength, m.width), PencilYellow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Wood);
    painter.drawPolygon(woodCone(m));
    painter.setBrush(Graphite);
    painter.drawPolygon(graphitePoint(m));
    drawPencilOutline(painter, m, false);
    painter.restore();
}

void drawSpiralWire(QPainter &painter, qreal x, qreal top, qreal bottom, qreal thickness)
{
    painter.setPen(QPen(WireGrey, thickness, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    painter.setPen(QPen(WireShine, thickness / 3, Qt::SolidLine, Qt::RoundCap));
    // The highlight sits left of the wire's centre and stops short of its lower end. For thickness
    // 8 between 24 and 60 it is 2.7 wide and runs from 26.7 to 52, plus its round caps.
    painter.drawLine(QPointF(x - thickness / 6, top + thickness / 3), QPointF(x - thickness / 6, bottom - thickness));
}

// The top strip of the page, keeping the page's rounded corners.
QPainterPath coverBand(const QRectF &page, qreal corner, qreal height)
{
    QPainterPath pageShape;
    pageShape.addRoundedRect(page, corner, corner);
    QPainterPath strip;
    strip.addRect(QRectF(page.left(), page.top(), page.width(), height));
    // The strip's lower edge stays straight as long as height is at least corner, as with 40
    // against 14.
    return pageShape.intersected(strip);
}

void drawDetailedNotepad(QPainter &painter)
{
    const QRectF page(40, 40, 164, 200);
    const qreal corner = 14;

    painter.setPen(Qt::NoPen);
    painter.setBrush(Shadow);
    painter.drawRoundedRect(page.translated(5, 7), corner, corner);

    QLinearGradient paper(page.topLeft(), page.bottomLeft());
    paper.setColorAt(0, PageTop);
    paper.setColorAt(1, PageBottom);
    painter.setBrush(paper);
    painter.drawRoundedRect(page, corner, corner);

    painter.fillPath(coverBand(page, corner, 40), CoverBlue);

    painter.setPen(QPen(RulingBlue, 4, Qt::SolidLine, Qt::FlatCap));
    // Gives six lines, at 108, 132 and so on to 228, because the limit is 230.
    for (qreal y = 108; y < page.bottom() - 10; y += 24)
        painter.drawLine(QPointF(page.left() + 14, y), QPointF(page.right() - 14, y));
    painter.setPen(QPen(MarginRed, 3, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(80, page.top() + 40), QPointF(80, page.bottom() - 2));

    // Stroked after the cover band so the border lies over its edge. The margin line stops at 238,
    // where the inner half of this stroke begins.
    painter.setPen(QPen(PageOutline, 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(page, corner, corner);

    for (int ring = 0; ring < 7; ++ring) {
        const qreal x = 62 + ring * 20;
        // Reset for each ring, because drawSpiralWire leaves its own pen set and that would
        // outline the next hole.
        painter.setPen(Qt::NoPen);
        painter.setBrush(HoleShade);
        painter.drawEllipse(QPointF(x, 62), 6, 6);
        // Drawn over the hole so the wire seems to enter it: its round cap ends at 64, inside the
        // hole's 56 to 68.
        drawSpiralWire(painter, x, 24, 60, 8);
    }
}

void drawSimplifiedNotepad(QPainter &painter)
{
    // The frame comes from two nested fills: the paper is inset by one unit on each side, leaving
    // a border of one pixel at size 16 and two at size 32, with no blurred stroke edges.
    painter.fillRect(QRectF(1, 2, 11, 13), PageOutline);
    painter.fillRect(QRectF(2, 3, 9, 11), PageTop);
    painter.fillRect(QRectF(2, 3, 9, 2), CoverBlue);
    for (const qreal y : {7, 9, 11})
        painter.fillRect(QRectF(3, y, 7, 1), RulingBlue);

    // The rings come last and span 1 to 4, so they rise above the page's top at 2 and cross into
    // the cover band.
    for (const qreal x : {3, 5, 7, 9})
        painter.fillRect(QRectF(x, 1, 1, 3), PageOutline);
}

} // namespace

QVector<int> appIconSizes()
{
    return {256, 128, 64, 48, 32, 16};
}

QImage appIcon(int size)
{
    QImage image = transparentCanvas(size);
    QPainter painter(&image);
    enableSmoothDrawing(painter);
    if (size <= LargestSimplifiedSize) {
        painter.scale(size / SimplifiedGrid, size / SimplifiedGrid);
        drawSimplifiedNotepad(painter);
        drawSimplifiedPencil(painter);
    } else {
        painter.scale(size / DetailedGrid, size / DetailedGrid);
        drawDetailedNotepad(painter);
        drawDetailedPencil(painter);
    }
    return image;
}

QByteArray appIconSvg()
{
    QBuffer svg;
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    generator.setSize(QSize(DetailedGrid, DetailedGrid));
    generator.setViewBox(QRectF(0, 0, DetailedGrid, DetailedGrid));
    generator.setResolution(96);
    generator.setTitle(QStringLiteral("Kivo"));
    generator.setDescription(QStringLiteral("A spiral-bound notepad with a yellow pencil"));
    QPainter painter(&generator);
    enableSmoothDrawing(painter);
    drawDetailedNotepad(painter);
    drawDetailedPencil(painter);
    // The generator writes the document to the buffer when painting ends, so the data must not be
    // read before this call.
    painter.end();
    return svg.data();
}
