#include "forms/aboutbox.h"

#include "app/mainwindow.h"

#include <QFile>
#include <QMessageBox>

namespace {

QString inlineIcon(const QString &resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" align=\"middle\">")
        .arg(QString::fromLatin1(file.readAll().toBase64()));
}

QString link(const QString &target, const QString &text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped());
}

QString authorCredit()
{
    const QString name = QStringLiteral(KIVO_AUTHOR_NAME);
    const QString email = QStringLiteral(KIVO_AUTHOR_EMAIL);
    return email.isEmpty() ? name.toHtmlEscaped() : link(QStringLiteral("mailto:") + email, name);
}

QString homepageCredit()
{
    const QString homepage = QStringLiteral(KIVO_HOMEPAGE);
    return homepage.isEmpty() ? QString() : QStringLiteral("<br><br>Homepage: ") + link(homepage, homepage);
}

} // namespace

QString aboutText()
{
    return QStringLiteral("<b><center>Kivo ver " KIVO_VERSION "</center></b><br>"
                          "Kivo is a simple and useful plain text program for bidirectional texts:<br><br>")
        + inlineIcon(QStringLiteral(":/Images/icons/rtl16.png"))
        + QStringLiteral(" Start your paragraph with a Right-to-left mark to make it right-aligned!<br><br>"
                         "Created by ")
        + authorCredit()
        + QStringLiteral("<br>Some icons provided from ")
        + link(QStringLiteral("http://www.famfamfam.com/lab/icons/silk/"), QStringLiteral("Silk icon set"))
        + homepageCredit();
}

void MainWindow::on_actionAbout_triggered()
{
    QMessageBox::information(this, QStringLiteral("About"), aboutText(), QMessageBox::Ok,
                             QMessageBox::NoButton);
}

void MainWindow::on_actionAbout_Qt_triggered()
{
    QMessageBox::aboutQt(this, QString());
}
