#include "testsupport.h"

class SearchTest : public QObject
{
    Q_OBJECT
};

KIVO_TEST_MAIN(SearchTest)
#include "tst_search.moc"
