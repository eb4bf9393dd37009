#include "search/qmatch.h"

#include "app/mainwindow.h"
#include "ui_qmatch.h"

qMatch::qMatch(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_qMatch)
{
    ui->setupUi(this);
}

qMatch::~qMatch()
{
    delete ui;
}

int qMatch::exec(bool Case, bool YK, MainWindow *mw)
{
    this->mw = mw;
    ui->chkCase->setChecked(Case);
    ui->chkYK->setChecked(YK);
    return QDialog::exec();
}

void qMatch::on_buttonBox_accepted()
{
    if (ui->chkCase->isChecked() != mw->matchCase) {
        mw->matchCase = ui->chkCase->isChecked();
        mw->searchTextStale = true;
    }
    if (ui->chkYK->isChecked() != mw->matchYK) {
        mw->matchYK = ui->chkYK->isChecked();
        mw->searchTextStale = true;
    }
}
