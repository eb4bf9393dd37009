// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/qmatch.h"

#include "app/mainwindow.h"
#include "ui_qmatch.h"

// Runs the options dialog modally: exec() loads the check boxes from its arguments, and only
// acceptance compares them with the main window's options and stores the differences there.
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
    const int result = QDialog::exec();
    if (result == QDialog::Accepted)
        writeBackChangedOptions();
    return result;
}

// Only a changed option makes the next search rebuild the document's key.
void qMatch::writeBackChangedOptions()
{
    if (ui->chkCase->isChecked() != mw->matchCase) {
        mw->matchCase = ui->chkCase->isChecked();
        // Raised here but never lowered, so reopening the dialog without changes keeps a rebuild
        // already due.
        mw->searchTextStale = true;
    }
    if (ui->chkYK->isChecked() != mw->matchYK) {
        mw->matchYK = ui->chkYK->isChecked();
        mw->searchTextStale = true;
    }
}
