// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/aboutbox.h"

#include "app/embeddedtext.h"
#include "app/mainwindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QMessageBox>

namespace {

// Builds the About box's rich text as one HTML string and shows it, along with Qt's own box, from
// the main window's menu actions. Small helpers each return a finished fragment, and the longer
// aboutText() joins them inside one div, while the shorter one supplies the homepage set at build
// time. Plain values are escaped where they enter a fragment, so the fragments themselves must be
// joined without escaping again.
QString inlineIcon(const QString &resourcePath)
{
    QFile file(resourcePath);
    // An icon that cannot be opened gives an empty string, so the sentence after it still shows,
    // without an image.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" align=\"middle\">")
        .arg(QString::fromLatin1(file.readAll().toBase64()));
}

// A link to `target` that shows `shown`.
QString link(const QString &target, const QString &shown)
{
    // Escapes both arguments, so callers pass plain text: a target holding & or a quote stays
    // inside the attribute.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), shown.toHtmlEscaped());
}

QString authorCredit()
{
    const QString name = QStringLiteral(KIVO_AUTHOR_NAME);
    const QString email = QStringLiteral(KIVO_AUTHOR_EMAIL);
    // Without an e-mail address the name is escaped here; otherwise link() does it, and escaping
    // first would show entities such as &amp; to the reader.
    return email.isEmpty() ? isolated(name).toHtmlEscaped() : link(QStringLiteral("mailto:") + email, isolated(name));
}

QString homepageCredit(const QString &homepage)
{
    // The line breaks belong to the fragment, so an empty homepage leaves no gap.
    return homepage.isEmpty() ? QString()
                              : QStringLiteral("<br><br>") + QCoreApplication::translate("AboutBox", "Homepage: ")
                                    + link(homepage, isolatedUrl(homepage));
}

QString licenceNotice()
{
    // Both links go into one arg() call, which does not search the inserted text for further place
    // markers.
    return QCoreApplication::translate("AboutBox",
                                       "Kivo is free software under the %1, version 3 or any later version. "
                                       "The Silk icons are by Mark James, under %2.")
        .arg(link(QStringLiteral("https://www.gnu.org/licenses/gpl-3.0.html"),
                  QCoreApplication::translate("AboutBox", "GNU General Public License")),
             link(QStringLiteral("https://creativecommons.org/licenses/by/3.0/"),
                  QCoreApplication::translate("AboutBox", "Creative Commons Attribution 3.0")));
}

} // namespace

QString aboutText()
{
    return aboutText(QStringLiteral(KIVO_HOMEPAGE));
}

QString aboutText(const QString &homepage)
{
    // Read on every call, so the text follows the layout direction in force when the box opens.
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    return QStringLiteral("<div dir=\"%1\">").arg(rightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"))
        + QStringLiteral("<b><center>")
        + QCoreApplication::translate("AboutBox", "Kivo ver %1").arg(isolated(QStringLiteral(KIVO_VERSION)))
        + QStringLiteral("</center></b><br>")
        + QCoreApplication::translate("AboutBox", "Kivo is a simple and useful plain text program for bidirectional texts:")
        + QStringLiteral("<br><br>") + inlineIcon(QStringLiteral(":/Images/icons/rtl16.png"))
        + QCoreApplication::translate("AboutBox",
                                      " Start your paragraph with a Right-to-left mark to make it right-aligned!")
        + QStringLiteral("<br><br>") + QCoreApplication::translate("AboutBox", "Created by ") + authorCredit()
        + QStringLiteral("<br>") + QCoreApplication::translate("AboutBox", "Some icons provided from ")
        + link(QStringLiteral("http://www.famfamfam.com/lab/icons/silk/"),
               QCoreApplication::translate("AboutBox", "Silk icon set"))
        + homepageCredit(homepage) + QStringLiteral("<br><br>") + licenceNotice() + QStringLiteral("</div>");
}

void MainWindow::on_actionAbout_triggered()
{
    QMessageBox::information(this, tr("About"), aboutText(), QMessageBox::Ok, QMessageBox::NoButton);
}

void MainWindow::on_actionAbout_Qt_triggered()
{
    // With an empty title Qt uses its own.
    QMessageBox::aboutQt(this, QString());
}
