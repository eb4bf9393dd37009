#include "testsupport.h"

class EditingTest : public QObject
{
    Q_OBJECT
};

KIVO_TEST_MAIN(EditingTest)
#include "tst_editing.moc"
