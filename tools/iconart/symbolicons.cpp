// SPDX-License-Identifier: GPL-3.0-or-later
#include "symbolicons.h"

#include "canvas.h"

#include <QPainter>
#include <QPainterPath>

// All coordinates below are in pixels of a 16 x 16 grid. Filled shapes use
// whole-pixel edges and 1 px strokes run along pixel centres (n + 0.5), so
// straight edges stay sharp instead of being smeared over two pixels.

namespace {

constexpr int SymbolSize = 16;

const QColor Ink(0, 0, 0);
const QColor Blue(0x1e, 0x5c, 0xc8);
const QColor PaleBlue(0xb4, 0xcd, 0xf4);
const QColor FrameGrey(0x3c, 0x3c, 0x3c);

QPolygonF arrowHeadPointingLeft(QPointF tip, qreal halfHeight)
{
    return QPolygonF({tip, tip + QPointF(halfHeight, -halfHeight), tip + QPointF(halfHeight, halfHeight)});
}

QPolygonF arrowHeadPointingRight(QPointF tip, qreal halfHeight)
{
    return QPolygonF({tip, tip + QPointF(-halfHeight, -halfHeight), tip + QPointF(-halfHeight, halfHeight)});
}

QPen flatPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

// Dashes of two pixels with two-pixel gaps, laid out from every corner so that
// all four corners are drawn; the frame's sides must be a multiple of 4 plus 2.
void drawDashedFrame(QPainter &painter, const QRect &frame, const QColor &color)
{
    constexpr int dash = 2;
    constexpr int period = 4;
    for (int offset = 0; offset < frame.width(); offset += period) {
        painter.fillRect(frame.left() + offset, frame.top(), dash, 1, color);
        painter.fillRect(frame.left() + offset, frame.bottom(), dash, 1, color);
    }
    for (int offset = 0; offset < frame.height(); offset += period) {
        painter.fillRect(frame.left(), frame.top() + offset, 1, dash, color);
        painter.fillRect(frame.right(), frame.top() + offset, 1, dash, color);
    }
}

QPainterPath rightToLeftMarkShape()
{
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    shape.addRect(QRectF(11, 4, 2, 11)); // upright stroke
    shape.addRect(QRectF(6, 4, 7, 2));   // top turning left
    shape.addPolygon(arrowHeadPointingLeft(QPointF(2, 5), 4));
    return shape.simplified();
}

void drawTextLine(QPainter &painter, qreal left, qreal right, qreal top)
{
    painter.fillRect(QRectF(left, top, right - left, 2), Blue);
}

void drawWrapArrow(QPainter &painter)
{
    // Leaves the end of the middle line, bends down around the right margin
    // and comes back pointing at the start of the following line.
    QPainterPath bend;
    bend.moveTo(10, 7);
    bend.lineTo(11, 7);
    bend.arcTo(QRectF(8.5, 7, 5, 5), 90, -180);
    bend.lineTo(9, 12);
    painter.strokePath(bend, flatPen(Blue, 2));

    painter.setPen(Qt::NoPen);
    painter.setBrush(Blue);
    painter.drawPolygon(arrowHeadPointingLeft(QPointF(6, 12), 3));
}

QPainterPath pilcrowShape()
{
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);

    QPainterPath bowl;
    bowl.moveTo(9, 0);
    bowl.lineTo(7, 0);
    bowl.arcTo(QRectF(4, 0, 6, 6), 90, 180);
    bowl.lineTo(9, 6);
    bowl.closeSubpath();
    shape.addPath(bowl);

    shape.addRect(QRectF(8, 0, 4, 1));  // bar joining the bowl to the right stem
    shape.addRect(QRectF(8, 0, 1, 9));  // left stem
    shape.addRect(QRectF(11, 0, 1, 9)); // right stem
    return shape.simplified();
}

void drawArrowPointingRight(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Blue);
    painter.drawRect(QRectF(1, 12, 11, 2));
    painter.drawPolygon(arrowHeadPointingRight(QPointF(15, 13), 3));
}

// The paragraph direction icons share one pilcrow and differ only in the arrow;
// the left arrow is the right one mirrored so the pair stays symmetric.
QImage pilcrowAboveArrow(bool arrowPointsRight)
{
    QImage image = transparentCanvas(SymbolSize);
    QPainter painter(&image);
    enableSmoothDrawing(painter);
    painter.fillPath(pilcrowShape(), Blue);
    if (!arrowPointsRight) {
        painter.translate(SymbolSize, 0);
        painter.scale(-1, 1);
    }
    drawArrowPointingRight(painter);
    return image;
}

} // namespace

QImage selectAllIcon()
{
    QImage image = transparentCanvas(SymbolSize);
    QPainter painter(&image);
    enableSmoothDrawing(painter);
    drawDashedFrame(painter, QRect(1, 1, 14, 14), FrameGrey);
    painter.fillRect(QRect(4, 4, 8, 8), Blue);
    painter.fillRect(QRect(5, 5, 6, 6), PaleBlue);
    return image;
}

QImage zeroWidthNonJoinerIcon()
{
    QImage image = transparentCanvas(SymbolSize);
    QPainter painter(&image);
    enableSmoothDrawing(painter);
    painter.fillRect(QRectF(7, 1, 2, 14), Ink);
    painter.fillRect(QRectF(4, 3, 8, 2), Ink);
    return image;
}

QImage rightToLeftMarkIcon()
{
    QImage image = transparentCanvas(SymbolSize);
    QPainter painter(&image);
    enableSmoothDrawing(painter);
    painter.fillPath(rightToLeftMarkShape(), Ink);
    return image;
}

QImage leftToRightMarkIcon()
{
    return rightToLeftMarkIcon().mirrored(true, false);
}

QImage wordWrapIcon()
{
    QImage image = transparentCanvas(SymbolSize);
    QPainter painter(&image);
    enableSmoothDrawing(painter);
    drawTextLine(painter, 1, 15, 1);
    drawTextLine(painter, 1, 10, 6);
    drawTextLine(painter, 1, 4, 11);
    drawWrapArrow(painter);
    return image;
}

QImage leftToRightDirectionIcon()
{
    return pilcrowAboveArrow(true);
}

QImage rightToLeftDirectionIcon()
{
    return pilcrowAboveArrow(false);
}
