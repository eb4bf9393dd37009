#include "benchsupport.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <random>

bool quickRun = false;

namespace {

struct Ratio
{
    QString label, numerator, denominator;
    double goal;
};

QVector<Ratio> &ratios()
{
    static QVector<Ratio> all;
    return all;
}

QHash<QString, double> &figures()
{
    static QHash<QString, double> all;
    return all;
}

QStringList corpusLines()
{
    for (const char *path : {KIVO_CORPUS_FILE, KIVO_CORPUS_SAMPLE}) {
        QFile file(QString::fromUtf8(path));
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return {QStringLiteral("Kivo \u06A9\u06CC\u0648")};
}

} // namespace

qint64 scaledSize(qint64 bytes)
{
    return quickRun ? qMax<qint64>(bytes / 100, 256) : bytes;
}

QString sizeLabel(qint64 bytes)
{
    if (bytes >= MB)
        return QStringLiteral("%1MB").arg(bytes / MB);
    return QStringLiteral("%1KB").arg(bytes / KB);
}

QString mixedDocument(qint64 bytes, unsigned seed)
{
    static const QStringList lines = corpusLines();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, lines.size() - 1);
    QString text;
    qint64 size = 0;
    while (size < bytes) {
        const QString &line = lines.at(pick(random));
        text += line;
        text += QLatin1Char('\n');
        size += line.toUtf8().size() + 1;
    }
    return text;
}

void addRatio(const QString &label, const QString &numerator, const QString &denominator, double goal)
{
    ratios().append({label, numerator, denominator, goal});
}

void recordFigure(const QString &name, double value)
{
    auto it = figures().find(name);
    if (it == figures().end())
        figures().insert(name, value);
    else
        *it = std::min(*it, value);
}

void printRatios()
{
    std::printf("\n%-58s %10s %8s  %s\n", "figure", "ratio", "goal", "");
    for (const Ratio &ratio : ratios()) {
        const double top = figures().value(ratio.numerator, -1);
        const double bottom = figures().value(ratio.denominator, -1);
        if (top < 0 || bottom <= 0) {
            std::printf("%-58s %10s %8.2f  (not run)\n", qPrintable(ratio.label), "-", ratio.goal);
            continue;
        }
        const double value = top / bottom;
        std::printf("%-58s %10.2f %8.2f  %s\n", qPrintable(ratio.label), value, ratio.goal,
                    value <= ratio.goal ? "met" : "MISSED");
    }
}
