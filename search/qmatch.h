// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_QMATCH_H
#define KIVO_QMATCH_H

#include <QDialog>

class MainWindow;
class Ui_qMatch;

// The Match options dialog: shows the two match options of the main window and,
// on OK, writes back those the user changed.
class qMatch : public QDialog
{
    Q_OBJECT

public:
    explicit qMatch(QWidget *parent = nullptr);
    ~qMatch() override;
    using QDialog::exec;

public slots:
    int exec(bool Case, bool YK, MainWindow *mw);

private:
    void writeBackChangedOptions();

    Ui_qMatch *ui;
    MainWindow *mw = nullptr;
};

#endif
