#include "testsupport.h"

class DocumentsTest : public QObject
{
    Q_OBJECT
};

KIVO_TEST_MAIN(DocumentsTest)
#include "tst_documents.moc"
